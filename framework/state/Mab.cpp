// Mab.cpp: Beta draws, variant choice and the bandit file's JSON.
#include "framework/state/Mab.h"

#include "engine/core/JsonInput.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace Zantic::Zanlib {

using ojson = nlohmann::ordered_json;

// ---- Sampling -----------------------------------------------------------------------------

std::mt19937_64& Mab::Generator() {
    // Seeded from the system's random source on the first call; later calls share the same engine,
    // so Seed replaces the state that all later draws start from.
    static std::mt19937_64 gen{std::random_device{}()};
    return gen;
}

void Mab::Seed(uint64_t seed) { Generator().seed(seed); }

double Mab::BetaSample(double a, double b) {
    // The negated comparisons also reject NaN, which a plain a <= 0 test would let through.
    if (!(a > 0) || !(b > 0) || !std::isfinite(a) || !std::isfinite(b))
        throw std::invalid_argument("Beta parameters must be positive and finite");
    std::gamma_distribution<double> ga(a, 1.0), gb(b, 1.0);
    // Separate statements fix the order of the two draws, so a seeded run repeats; inside one
    // expression the order would be unspecified.
    double x = ga(Generator());
    double y = gb(Generator());
    double sum = x + y;
    // Without this, 0 / 0 would give NaN, and a NaN from the first arm would win in ChooseVariant,
    // since no later draw compares greater than it.
    if (!(sum > 0)) return 0.5; // both draws underflowed: the distribution's middle
    return x / sum;
}

double Mab::GetBetaVal(const MabVariant& variant, bool isWeighted) {
    double a = 1, b = 1;
    if (variant.alphaBeta) {
        // Widening before the addition keeps a count of 2147483647 from overflowing, and the + 1
        // turns a zero count into a parameter BetaSample accepts. Counts (3, 1) draw from Beta(4,
        // 2), mean 4/6; weighted with the name "10", the mean is about 6.7.
        a = static_cast<double>(variant.alphaBeta->alpha) + 1.0;
        b = static_cast<double>(variant.alphaBeta->beta) + 1.0;
    }
    double x = BetaSample(a, b);
    if (isWeighted) {
        double w = 0;
        const std::string& n = variant.name;
        auto [ptr, ec] = std::from_chars(n.data(), n.data() + n.size(), w);
        // The whole name must parse: "5" passes, "5x" and " 5" throw. The finite check is needed
        // because from_chars accepts "inf" and "nan".
        if (n.empty() || ec != std::errc() || ptr != n.data() + n.size() || !std::isfinite(w))
            throw std::invalid_argument("Bandit value '" + n + "' is not a number");
        x *= w;
    }
    return x;
}

// The result refers into the caller's vector, so it must not outlive it. Each arm takes a fresh
// draw, even when there is only one.
const MabVariant& Mab::ChooseVariant(const std::vector<MabVariant>& variants, bool isWeighted) {
    if (variants.empty()) throw std::invalid_argument("No variants to choose from");
    size_t best = 0;
    float bestVal = -std::numeric_limits<float>::infinity();
    for (size_t i = 0; i < variants.size(); ++i) {
        float v = static_cast<float>(GetBetaVal(variants[i], isWeighted));
        // Draws 0.4, 0.7, 0.7 pick index 1, because the strict > keeps the earlier of equals.
        if (i == 0 || v > bestVal) {
            best = i;
            bestVal = v;
        }
    }
    return variants[best];
}

// ---- JSON ---------------------------------------------------------------------------------

AlphaBeta ParseAlphaBeta(const ojson& j) {
    if (!j.is_object()) throw std::invalid_argument("Counts must be an object {alpha, beta}");
    auto read = [&](const char* name) {
        auto it = j.find(name);
        if (it == j.end() || !it->is_number_integer())
            throw std::invalid_argument(std::string("Counts need an integer '") + name + "'");
        int64_t v = it->get<int64_t>();
        // Checked in 64 bits before narrowing, so 2147483648 throws instead of turning negative.
        if (v < 0 || v > std::numeric_limits<int32_t>::max())
            throw std::invalid_argument(std::string("Count '") + name + "' is out of range");
        return static_cast<int32_t>(v);
    };
    return AlphaBeta{read("alpha"), read("beta")};
}

// The pointer is into segment_experiments and goes stale when that vector changes.
const std::vector<std::pair<std::string, AlphaBeta>>* MabData::Find(const std::string& key) const {
    for (const auto& [k, v] : segment_experiments)
        if (k == key) return &v;
    return nullptr;
}

MabData MabData::Parse(const std::string& text) {
    ojson j = engine::JsonInput::ParseOrderedOrThrow(text, engine::JsonKind::BanditData);
    if (!j.is_object()) throw std::invalid_argument("A bandit file must be a JSON object");
    MabData d;
    // A missing or non-string text field reads as empty, whereas malformed counts throw.
    auto text_of = [&](const char* name) {
        auto it = j.find(name);
        return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
    };
    d.mab_name = text_of("mab_name");
    d.segment_name = text_of("segment_name");
    d.upload_time = text_of("upload_time");
    if (auto it = j.find("segment_experiments"); it != j.end() && !it->is_null()) {
        if (!it->is_object()) throw std::invalid_argument("segment_experiments must be an object");
        for (const auto& [key, values] : it->items()) {
            if (!values.is_object()) throw std::invalid_argument("Bandit values of '" + key + "' must be an object");
            std::vector<std::pair<std::string, AlphaBeta>> arms;
            for (const auto& [name, counts] : values.items()) arms.emplace_back(name, ParseAlphaBeta(counts));
            d.segment_experiments.emplace_back(key, std::move(arms));
        }
    }
    return d;
}

ojson MabData::ToJson() const {
    ojson exps = ojson::object();
    for (const auto& [key, arms] : segment_experiments) {
        // Starting from an object keeps a key without arms as {}; null there would make Parse
        // throw.
        ojson a = ojson::object();
        for (const auto& [name, ab] : arms) a[name] = ojson{{"alpha", ab.alpha}, {"beta", ab.beta}};
        exps[key] = a;
    }
    return ojson{{"mab_name", mab_name}, {"segment_name", segment_name}, {"upload_time", upload_time},
                 {"segment_experiments", exps}};
}

} // namespace Zantic::Zanlib
