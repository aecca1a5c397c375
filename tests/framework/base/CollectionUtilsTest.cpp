// Collection helpers: ordering, picking, weighted choice, lazy checks and dictionary counters.
#include "framework/base/CollectionUtils.h"

#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <vector>

using namespace Zantic::Zanlib;

namespace {

using Deps = std::map<std::string, std::vector<std::string>>;

// Looks up an item's dependencies; an item without an entry has none. The lambda holds a
// reference, so the map must outlive it.
auto Getter(const Deps& deps) {
    return [&deps](const std::string& item) {
        auto it = deps.find(item);
        return it == deps.end() ? std::vector<std::string>{} : it->second;
    };
}

// --- SortTopologically ---

TEST(SortTopologically, DependenciesComeFirstIncludingOutsideOnes) {
    // The second case shows that C is added to the output although it is not among the items. In
    // the last, D needs A and A needs B, so the order is B, A, D even though D is listed first.
    struct Case { std::vector<std::string> items; Deps deps; std::vector<std::string> expected; };
    const Case cases[] = {
        {{"A", "B"}, {{"A", {"B"}}}, {"B", "A"}},
        {{"A", "B"}, {{"A", {"B"}}, {"B", {"C"}}}, {"C", "B", "A"}},
        {{"A", "B", "C"}, {}, {"A", "B", "C"}},
        {{"D", "A"}, {{"D", {"A", "B"}}, {"A", {"B"}}}, {"B", "A", "D"}},
    };
    for (const auto& c : cases) EXPECT_EQ(SortTopologically(c.items, Getter(c.deps)), c.expected);
}

TEST(SortTopologically, CycleThrowsOrIsCutWhereItCloses) {
    Deps deps{{"A", {"B"}}, {"B", {"A"}}};
    std::vector<std::string> items{"A", "B"};
    try {
        SortTopologically(items, Getter(deps));
        FAIL() << "expected a cycle error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Cyclic dependency found");
    }
    // With false the cycle is cut: A leads to B, B's link back to A is ignored because A is still
    // being visited, so B is finished first and A after it.
    EXPECT_EQ(SortTopologically(items, Getter(deps), false), (std::vector<std::string>{"B", "A"}));
}

// C is reached twice, but its first visit is finished by then. It must appear once and must not be
// taken for a cycle.
TEST(SortTopologically, SharedDependencyIsNotACycle) {
    Deps deps{{"A", {"C"}}, {"B", {"C"}}};
    EXPECT_EQ(SortTopologically(std::vector<std::string>{"A", "B"}, Getter(deps)),
              (std::vector<std::string>{"C", "A", "B"}));
}

// --- Picking by key ---

TEST(PickByKey, FirstOfEqualKeysAndEmptyDefaults) {
    // b and c tie for the highest key, d and e for the lowest; the earlier one wins in both cases.
    std::vector<std::pair<char, int>> items{{'a', 3}, {'b', 5}, {'c', 5}, {'d', 1}, {'e', 1}};
    auto key = [](const std::pair<char, int>& p) { return static_cast<float>(p.second); };
    EXPECT_EQ(MaxBy(items, key).first, 'b');
    EXPECT_EQ(MinBy(items, key).first, 'd');
    EXPECT_EQ(MaxIndex(items, key), 1);

    // Pointers are used as items because their default value, nullptr, is easy to tell from a real
    // pick. MaxIndex answers -1 for an empty list.
    std::vector<const char*> none;
    auto len = [](const char* s) { return static_cast<float>(std::string(s).size()); };
    EXPECT_EQ(MaxBy(none, len), nullptr);
    EXPECT_EQ(MinBy(none, len), nullptr);
    EXPECT_EQ(MaxIndex(none, len), -1);
}

// --- ThrowIf ---

TEST(ThrowIf, IsLazyHandsOnItemsBeforeTheBadOneAndStartsOver) {
    std::vector<std::string> items{"x", "bad", "y"};
    int tested = 0;
    auto view = ThrowIf(items, [&](const std::string& s) { ++tested; return s == "bad"; },
                        [](int i) { return "bad item at " + std::to_string(i); });
    // Building the view tests nothing; the checks run while it is iterated.
    EXPECT_EQ(tested, 0);
    // The second pass must start again at x and fail at index 1 once more, so the view keeps no
    // position from the first.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> seen;
        try {
            for (const auto& s : view) seen.push_back(s);
            FAIL() << "expected the generated error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "bad item at 1");
        }
        EXPECT_EQ(seen, std::vector<std::string>{"x"});
    }
}

// The source vector is a temporary that ends with this statement, so the view has to hold the
// items itself for the loop below.
TEST(ThrowIf, OwnsATemporarySource) {
    auto view = ThrowIf(std::vector<int>{1, 2, -3}, [](int v) { return v < 0; },
                        [](int i) { return "negative at " + std::to_string(i); });
    std::vector<int> seen;
    EXPECT_THROW(for (int v : view) seen.push_back(v), std::runtime_error);
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

// --- Random and weighted choice ---

TEST(RandomChoice, EmptyGivesNoneAndItemsComeFromTheCollection) {
    EXPECT_FALSE(Random(std::vector<int>{}).has_value());
    // A fixed seed makes the 200 draws repeatable, and with three items that is ample for each one
    // to turn up.
    SharedRandom::Seed(7);
    std::vector<int> items{4, 8, 15};
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(*Random(items));
    EXPECT_EQ(seen, (std::set<int>{4, 8, 15}));
}

// Zero weights stand before and after the positive one, so a draw at either edge of the range
// would show up as a wrong index.
TEST(WeightedRandomIndex, ZeroWeightsAreNeverChosen) {
    SharedRandom::Seed(1);
    const std::vector<int> intWeights{0, 1};
    const std::vector<float> floatWeights{0.0f, 2.5f, 0.0f};
    for (int i = 0; i < 200; ++i) {
        EXPECT_EQ(WeightedRandomIndex(intWeights, [](int w) { return w; }), 1);
        EXPECT_EQ(WeightedRandomIndex(floatWeights, [](float w) { return w; }), 1);
    }
}

// The returned count is one past the last index, so a caller must check for it before indexing.
// The sum decides, not the single weights: -3 and 1 total -2, which gives 2 although one weight is
// positive.
TEST(WeightedRandomIndex, NonPositiveTotalGivesTheCountAndEmptyThrows) {
    struct Case { std::vector<int> weights; };
    for (const auto& c : {Case{{0, 0}}, Case{{-3, 1}}, Case{{-1}}})
        EXPECT_EQ(WeightedRandomIndex(c.weights, [](int w) { return w; }), static_cast<int>(c.weights.size()));
    try {
        WeightedRandomIndex(std::vector<int>{}, [](int w) { return w; });
        FAIL() << "expected the empty-collection error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Can't pick a random index in an empty collection");
    }
}

TEST(WeightedRandomIndex, FloatDrawOnTheSumPicksTheLastPositiveItem) {
    // With the smallest positive float as the only weight, about half the draws round to the
    // sum itself; such a draw used to give the count, which names no item.
    SharedRandom::Seed(3);
    // The trailing zero weight matters: a draw equal to the sum must give index 0, the last item
    // with a positive weight, and not index 1.
    const std::vector<float> weights{std::numeric_limits<float>::denorm_min(), 0.0f};
    for (int i = 0; i < 500; ++i) EXPECT_EQ(WeightedRandomIndex(weights, [](float w) { return w; }), 0);
}

TEST(WeightedRandom, NoneForNonPositiveTotalAndReportsIt) {
    DebugX::Reset();
    engine::Log::SetEchoToStderr(false);
    std::vector<std::string> errors;
    // The listener refers to the local vector, so it is removed by its id before the test ends.
    int id = engine::Log::AddListener([&](const std::string& m, const std::string&, engine::LogType t) {
        if (t == engine::LogType::Error) errors.push_back(m);
    });
    std::vector<std::pair<std::string, int>> items{{"a", 0}, {"b", 0}};
    auto w = [](const std::pair<std::string, int>& p) { return p.second; };
    // A total of 0 gives no item and logs exactly one error.
    EXPECT_FALSE(WeightedRandom(items, w).has_value());
    engine::Log::RemoveListener(id);
    engine::Log::SetEchoToStderr(true);
    EXPECT_EQ(errors.size(), 1u);

    // Passing true makes an empty collection give none; without it the same call throws.
    EXPECT_FALSE(WeightedRandom(std::vector<std::pair<std::string, int>>{}, w, true).has_value());
    EXPECT_THROW(WeightedRandom(std::vector<std::pair<std::string, int>>{}, w), std::runtime_error);
    // Now b holds the whole total of 4, so the pick is certain whatever the random state is.
    items[1].second = 4;
    EXPECT_EQ(WeightedRandom(items, w)->first, "b");
}

TEST(Shuffle, KeepsTheItemsAndReachesOtherOrders) {
    // Shuffle draws from its own generator, which is seeded here so that the orders repeat from
    // run to run.
    ShuffleRng().seed(11);
    std::vector<int> original{1, 2, 3, 4, 5, 6};
    std::set<std::vector<int>> orders;
    for (int i = 0; i < 50; ++i) {
        auto v = original;
        Shuffle(v);
        auto sorted = v;
        std::sort(sorted.begin(), sorted.end());
        // Equal after sorting means that no item was lost or doubled, whatever the new order is.
        EXPECT_EQ(sorted, original);
        orders.insert(v);
    }
    // Six items have 720 orders, so 50 shuffles should reach far more than ten of them.
    EXPECT_GT(orders.size(), 10u);
}

// --- Sets, queues, averages, grouping ---

TEST(Grouping, ToDictionaryOfListsKeepsItemOrderPerKey) {
    std::vector<std::string> words{"apple", "bean", "avocado", "beet", "cherry"};
    // The first function gives the key and the second the stored value: apple and avocado become 5
    // and 7 under a, in the order of the words.
    auto dict = ToDictionaryOfLists(words, [](const std::string& s) { return s[0]; },
                                    [](const std::string& s) { return s.size(); });
    EXPECT_EQ(dict.size(), 3u);
    EXPECT_EQ(dict['a'], (std::vector<size_t>{5, 7}));
    EXPECT_EQ(dict['b'], (std::vector<size_t>{4, 4}));
}

TEST(Grouping, AverageAddRangeEnqueueRange) {
    // An empty list averages to 0 instead of dividing by zero; 1, 2 and 6 give 9 / 3 = 3.
    EXPECT_EQ(AverageOrDefault(std::vector<float>{}), 0.0f);
    EXPECT_FLOAT_EQ(AverageOrDefault(std::vector<float>{1, 2, 6}), 3.0f);
    std::unordered_set<int> set{1};
    AddRange(set, std::vector<int>{1, 2, 3});
    // The 1 was already in the set, so adding 1, 2 and 3 leaves three members.
    EXPECT_EQ(set.size(), 3u);
    std::queue<int> q;
    EnqueueRange(q, std::vector<int>{7, 8});
    EXPECT_EQ(q.front(), 7);
    EXPECT_EQ(q.back(), 8);
    EXPECT_EQ(ToHashSet(std::vector<int>{2, 2, 5}).size(), 2u);
}

// --- Dictionary counters and lists ---

TEST(DictionaryCounter, IncreaseDecreaseAndRemovalAtZero) {
    // A missing key reads as 0, and a count that falls to 0 removes its key: 1 + 1 - 2 leaves no
    // entry.
    std::unordered_map<std::string, int> dict;
    EXPECT_EQ(GetCount(dict, "k"), 0);
    IncreaseCount(dict, "k");
    IncreaseCount(dict, "k", 1);
    EXPECT_EQ(GetCount(dict, "k"), 2);
    DecreaseCount(dict, "k", 2);
    EXPECT_FALSE(dict.contains("k"));

    IncreaseCount(dict, "k");
    try {
        DecreaseCount(dict, "k", 2);
        FAIL() << "expected the below-zero error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Dictionary counter is decreased below zero");
    }
    // The decrease by 2 is refused before anything is stored, so the count of 1 survives the
    // error.
    EXPECT_EQ(GetCount(dict, "k"), 1);
    EXPECT_THROW(DecreaseCount(dict, "absent"), std::runtime_error);
    // The failed decrease must not leave a zero entry behind for the absent key.
    EXPECT_FALSE(dict.contains("absent"));
}

TEST(DictionaryLists, SafeListDoesNotStoreAndRemovalDropsEmptyKeys) {
    std::unordered_map<std::string, std::vector<int>> dict;
    // Reading a missing key gives an empty list without adding the key, unlike operator[] on the
    // map.
    EXPECT_TRUE(GetSafeList(dict, "a").empty());
    EXPECT_FALSE(dict.contains("a"));
    AddToList(dict, "a", 1);
    AddToList(dict, "a", 2);
    AddToList(dict, "a", 1);
    // Removes the first equal item and no more: 1, 2, 1 becomes 2, 1. A missing key is quietly
    // ignored.
    RemoveFromList(dict, "a", 1);
    EXPECT_EQ(dict["a"], (std::vector<int>{2, 1}));
    RemoveFromList(dict, "missing", 1);
    EXPECT_FALSE(dict.contains("missing"));
    RemoveFromList(dict, "a", 2);
    // This takes the last item out of the list, and the key goes with it.
    RemoveFromList(dict, "a", 1);
    EXPECT_FALSE(dict.contains("a"));
}

TEST(DictionaryLists, GetOrCreateStoresOnceGetOrDefaultNever) {
    std::unordered_map<std::string, int> dict;
    int created = 0;
    auto make = [&] { ++created; return 42; };
    EXPECT_EQ(GetOrCreate(dict, "x", make), 42);
    // GetOrCreate returns a reference to the stored value, so the assignment changes the
    // dictionary. The factory is not run again, as created staying at 1 shows.
    GetOrCreate(dict, "x", make) = 7;
    EXPECT_EQ(created, 1);
    EXPECT_EQ(dict["x"], 7);
    EXPECT_EQ(GetOrDefault(dict, "y", -1), -1);
    // Without a given default the value type's own is used, 0 for int, and the key is still not
    // stored.
    EXPECT_EQ(GetOrDefault(dict, "y"), 0);
    EXPECT_FALSE(dict.contains("y"));
}

} // namespace
