// RankUpSystem.h: the rank-up progression: an ordered list of ranks, each worth a number of
// stars, walked by the star total.
//
// The ranks ship in the text resource "ranks" ({"ranks": [{"Name", "Image", "Points"}, ...]},
// at least one, every Points above 0). The rank is the first whose running sum of points is above
// the points; past the last, the last stays. The win screen advances an incremental counter one
// star at a time (CheckRankedUp(true, true)), each step reporting a new rank as "rank.up".
// One per game scene (Singleton); it syncs with the star total once the star system exists.
#pragma once

#include "framework/base/Singleton.h"

#include <string>
#include <vector>

namespace Solvane {

// One rank.
struct RankItemSO {
    std::string Name;   // shown and reported
    std::string Image;  // the win screen's picture
    int Points = 0;     // stars needed to pass this rank
};

class RankUpSystem : public Zantic::Zanlib::Singleton<RankUpSystem> {
public:
    std::vector<RankItemSO> Items;       // the ranks in order
    int RankIndex = 0;                   // the current rank
    int currRankBasePoints = 0;          // points of the ranks passed
    int totalRankPointsIncremental = 0;  // the total as far as the win screen has shown it

    // The shipped ranks; a resource that is missing or broken gives one rank (logged).
    static std::vector<RankItemSO> LoadShippedRanks();

    const RankItemSO& RankItemSo() const { return Items.at(static_cast<size_t>(RankIndex)); }
    int TotalRankPoints() const;
    float RankProgress() const;
    float RankProgressIncremental() const;
    bool IsMaxRankReached() const { return RankIndex == static_cast<int>(Items.size()) - 1; }
    // Recomputes the rank (one star at a time when incremental); true when it changed.
    bool CheckRankedUp(bool incremental, bool fireEvents);
    void IncrementalSync();
    // Reports the current rank ("rank.up").
    void RankUpgraded();

protected:
    void SingletonAwake() override;
};

class SolvaneRankUpSystem : public RankUpSystem {
public:
    static SolvaneRankUpSystem* Get() { return dynamic_cast<SolvaneRankUpSystem*>(Instance.Get()); }
};

} // namespace Solvane
