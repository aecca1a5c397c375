/*
 * Turns the star total into a rank and into a share of progress through that rank. CheckRankedUp
 * sets RankIndex and currRankBasePoints together, and both progress figures read the pair, so they
 * are only as fresh as its last call. Creation fills the rank list before anything walks it.
 */
#include "game/flow/RankUpSystem.h"

#include "game/flow/StarsSystem.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"
#include "framework/state/TextResources.h"

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"

#include <nlohmann/json.hpp>

namespace Solvane {

std::vector<RankItemSO> RankUpSystem::LoadShippedRanks() {
    std::vector<RankItemSO> out;
    std::optional<std::string> text = Zantic::Zanlib::TextResources::Load("ranks");
    nlohmann::json doc;
    if (text)
        if (auto parsed = engine::JsonInput::Parse(*text, engine::JsonKind::Settings)) doc = std::move(parsed.Value());
    if (doc.is_object() && doc.contains("ranks") && doc["ranks"].is_array()) {
        for (const auto& r : doc["ranks"]) {
            // A skipped entry takes no index, so the ranks after it move up by one.
            if (!r.is_object() || !r.value("Points", nlohmann::json()).is_number_integer()) continue;
            out.push_back({r.value("Name", std::string()), r.value("Image", std::string()), r["Points"].get<int>()});
        }
    }
    if (out.empty()) {
        engine::Log::Warning("ranks: the shipped rank table is missing or empty; one rank stands in");
        out.push_back({"Rank 1", "", 1});
    }
    return out;
}

int RankUpSystem::TotalRankPoints() const {
    StarsSystem* stars = StarsSystem::Instance.Get();
    return stars ? stars->TotalStarsCollected() : 0;
}

namespace {
// A rank of 0 points (reported at creation) divides by one instead of by zero.
float Share(int points, int ofRank) { return static_cast<float>(points) / static_cast<float>(ofRank > 0 ? ofRank : 1); }
} // namespace

float RankUpSystem::RankProgress() const { return Share(TotalRankPoints() - currRankBasePoints, RankItemSo().Points); }

float RankUpSystem::RankProgressIncremental() const {
    return Share(totalRankPointsIncremental - currRankBasePoints, RankItemSo().Points);
}

bool RankUpSystem::CheckRankedUp(bool incremental, bool fireEvents) {
    int p = TotalRankPoints();
    // With 7 stars and the counter at 4, this call judges the rank at 5; once the counter has
    // caught up, the full total is used.
    if (incremental && totalRankPointsIncremental < p) p = ++totalRankPointsIncremental;
    currRankBasePoints = 0;
    int sum = 0;
    int index = static_cast<int>(Items.size()) - 1;
    for (size_t i = 0; i < Items.size(); ++i) {
        // With ranks of 3, 5 and 10 points and p = 4, the first sum 3 is passed and 4 < 8 stops at
        // index 1 with base 3, so progress is (4 - 3) / 5 = 0.2.
        sum += Items[i].Points;
        if (p < sum) {
            index = static_cast<int>(i);
            break;
        }
        currRankBasePoints += Items[i].Points;
    }
    bool changed = index != RankIndex;
    RankIndex = index;
    if (changed && fireEvents) RankUpgraded();
    return changed;
}

void RankUpSystem::IncrementalSync() { totalRankPointsIncremental = TotalRankPoints(); }

void RankUpSystem::RankUpgraded() { Zantic::Zanlib::ZanticAnalytics::RankUp(RankItemSo().Name, RankIndex); }

void RankUpSystem::SingletonAwake() {
    if (Items.empty()) Items = LoadShippedRanks();
    for (const RankItemSO& r : Items)
        if (r.Points <= 0) {
            Zantic::Zanlib::DebugX::LogError("a rank items has zero points");
            break;
        }
    // The callback looks Instance up again instead of holding this, so it does nothing if no rank
    // system exists by then. Events stay off because this rank is restored, not newly earned.
    StarsSystem::AfterAwake([] {
        if (RankUpSystem* self = Instance.Get()) {
            self->IncrementalSync();
            (void)self->CheckRankedUp(false, false);
        }
    });
}

} // namespace Solvane
