// Mab.h: Thompson sampling over success / failure counts, for configuration values and levels.
//
// An arm with counts (alpha, beta) draws from Beta(alpha + 1, beta + 1); an arm without counts
// from Beta(1, 1). The Beta draw is X / (X + Y) of two std::gamma_distribution draws. Weighted
// draws multiply by the arm's name read as a number. The largest draw wins, compared as 32-bit
// floats; a tie keeps the earlier arm. One process-wide generator, seedable for tests.
#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

// Success and failure counts of one arm.
struct AlphaBeta {
    int32_t alpha = 0;  // successes
    int32_t beta = 0;   // failures
};

// One value of a key, as text, with its counts or none.
struct MabVariant {
    std::string name;                    // the value's text form
    std::optional<AlphaBeta> alphaBeta;  // none: no counts in the file
};

// A bandit file for one segment.
struct MabData {
    std::string mab_name;                // name of the bandit run
    std::string segment_name;            // the segment it is for
    std::string upload_time;             // when it was produced
    // key -> (value text, counts) in file order
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, AlphaBeta>>>> segment_experiments;

    // The counts for one key, or null.
    const std::vector<std::pair<std::string, AlphaBeta>>* Find(const std::string& key) const;
    // Reads a bandit file; throws on bad JSON or a wrong shape (counts must be integers).
    static MabData Parse(const std::string& text);
    nlohmann::ordered_json ToJson() const;
};

// Reads {"alpha": int, "beta": int}; throws on another shape.
AlphaBeta ParseAlphaBeta(const nlohmann::ordered_json& j);

class Mab {
public:
    // A draw from Beta(a, b) for a, b > 0.
    static double BetaSample(double a, double b);
    // One variant's draw; with isWeighted times the name as a decimal number (throws if it is not one).
    static double GetBetaVal(const MabVariant& variant, bool isWeighted);
    // The variant with the largest draw; throws std::invalid_argument for an empty list.
    static const MabVariant& ChooseVariant(const std::vector<MabVariant>& variants, bool isWeighted);
    // Restarts the generator from a fixed seed.
    static void Seed(uint64_t seed);
    // The process-wide generator (main thread).
    static std::mt19937_64& Generator();
};

} // namespace Zantic::Zanlib
