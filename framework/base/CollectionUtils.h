// CollectionUtils.h: helpers over sequences, lists, sets, queues and dictionaries.
//
// Ordering (SortTopologically), picking (MinBy, MaxBy, MaxIndex), random and weighted choice
// (Random, WeightedRandom, WeightedRandomIndex, Shuffle), a lazy checking pass-through (ThrowIf),
// grouping (ToDictionaryOfLists) and dictionary counters that never go below zero.
// Failures are std::runtime_error with a fixed message. Random choices use SharedRandom; Shuffle
// has its own generator. Nothing here locks: pass containers from one thread.
#pragma once

#include "framework/base/DebugX.h"
#include "framework/base/RandomUtils.h"

#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <queue>
#include <random>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Ordering
// ---------------------------------------------------------------------------------------------

namespace detail {

template <typename T, typename Getter>
void VisitTopologically(const T& item, Getter& dependencyGetter, bool throwOnCycle,
                        std::unordered_set<T>& visited, std::unordered_set<T>& done,
                        std::vector<T>& result) {
    if (visited.contains(item)) {
        // Still on the visiting path (not done yet) means the dependencies run in a circle.
        if (throwOnCycle && !done.contains(item)) throw std::runtime_error("Cyclic dependency found");
        return;
    }
    visited.insert(item);
    for (const T& dep : dependencyGetter(item))
        VisitTopologically(T(dep), dependencyGetter, throwOnCycle, visited, done, result);
    done.insert(item);
    result.push_back(item);
}

} // namespace detail

// Every item after all of its dependencies (depth first, in the given order). Dependencies
// outside `collection` are included. A circle throws "Cyclic dependency found", or with
// throwOnCycle false is cut where it closes.
template <typename Range, typename Getter, typename T = std::decay_t<decltype(*std::begin(std::declval<Range&>()))>>
std::vector<T> SortTopologically(const Range& collection, Getter dependencyGetter, bool throwOnCycle = true) {
    std::vector<T> result;
    std::unordered_set<T> visited, done;
    for (const auto& item : collection)
        detail::VisitTopologically<T>(item, dependencyGetter, throwOnCycle, visited, done, result);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Picking by key
// ---------------------------------------------------------------------------------------------

// The item with the smallest key (the first of equal keys); T{} when empty.
template <typename Range, typename Selector, typename T = std::decay_t<decltype(*std::begin(std::declval<Range&>()))>>
T MinBy(const Range& list, Selector selector) {
    T best{};
    bool any = false;
    float bestKey = 0;
    for (const auto& item : list) {
        float key = static_cast<float>(selector(item));
        if (!any || key < bestKey) { best = item; bestKey = key; any = true; }
    }
    return best;
}

// The item with the largest key (the first of equal keys); T{} when empty.
template <typename Range, typename Selector, typename T = std::decay_t<decltype(*std::begin(std::declval<Range&>()))>>
T MaxBy(const Range& array, Selector selector) {
    T best{};
    bool any = false;
    float bestKey = 0;
    for (const auto& item : array) {
        float key = static_cast<float>(selector(item));
        if (!any || key > bestKey) { best = item; bestKey = key; any = true; }
    }
    return best;
}

// Position of the first item with the largest key; -1 when empty.
template <typename Range, typename Selector>
int MaxIndex(const Range& array, Selector selector) {
    int best = -1, i = 0;
    float bestKey = 0;
    for (const auto& item : array) {
        float key = static_cast<float>(selector(item));
        if (best < 0 || key > bestKey) { best = i; bestKey = key; }
        ++i;
    }
    return best;
}

// ---------------------------------------------------------------------------------------------
// Walking and checking
// ---------------------------------------------------------------------------------------------

// Calls `action` on each item in order.
template <typename Range, typename Action>
void ForEach(const Range& collection, Action action) {
    for (const auto& item : collection) action(item);
}

// A lazy pass-through: enumerating it hands on items until the first that matches the
// predicate, which throws std::runtime_error(errorGen(position)). Enumerating again starts over.
// It refers to an lvalue source (which must outlive it) and owns an rvalue one.
template <typename Source, typename Predicate, typename ErrorGen>
class ThrowIfView {
public:
    ThrowIfView(Source source, Predicate p, ErrorGen g)
        : source_(std::forward<Source>(source)), predicate_(std::move(p)), errorGen_(std::move(g)) {}

    using SourceIt = decltype(std::begin(std::declval<const std::remove_reference_t<Source>&>()));

    class iterator {
    public:
        using value_type = std::decay_t<decltype(*std::declval<SourceIt>())>;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const ThrowIfView* view, SourceIt it, SourceIt end) : view_(view), it_(it), end_(end) { Check(); }
        decltype(auto) operator*() const { return *it_; }
        iterator& operator++() { ++it_; ++index_; Check(); return *this; }
        void operator++(int) { ++*this; }
        bool operator==(const iterator& o) const { return it_ == o.it_; }

    private:
        void Check() const {
            if (it_ != end_ && view_->predicate_(*it_)) throw std::runtime_error(std::string(view_->errorGen_(index_)));
        }
        const ThrowIfView* view_ = nullptr;
        SourceIt it_{}, end_{};
        int index_ = 0;
    };

    iterator begin() const { return iterator(this, std::begin(source_), std::end(source_)); }
    iterator end() const { return iterator(this, std::end(source_), std::end(source_)); }

private:
    Source source_;          // the sequence checked (a reference for lvalues)
    Predicate predicate_;    // true for the item that fails the walk
    ErrorGen errorGen_;      // position -> message of the failure
};

// Builds the lazy checking pass-through; nothing is tested until it is enumerated.
template <typename Source, typename Predicate, typename ErrorGen>
ThrowIfView<Source, Predicate, ErrorGen> ThrowIf(Source&& collection, Predicate errorPredicate, ErrorGen errorGen) {
    return ThrowIfView<Source, Predicate, ErrorGen>(std::forward<Source>(collection), std::move(errorPredicate), std::move(errorGen));
}

// All items as a hash set.
template <typename Range, typename T = std::decay_t<decltype(*std::begin(std::declval<Range&>()))>>
std::unordered_set<T> ToHashSet(const Range& collection) {
    return std::unordered_set<T>(std::begin(collection), std::end(collection));
}

// ---------------------------------------------------------------------------------------------
// Random choice
// ---------------------------------------------------------------------------------------------

// A uniformly chosen item, or none when empty (walks the range to the drawn position).
template <typename Range, typename T = std::decay_t<decltype(*std::begin(std::declval<Range&>()))>>
std::optional<T> Random(const Range& collection) {
    auto count = static_cast<int>(std::distance(std::begin(collection), std::end(collection)));
    if (count == 0) return std::nullopt;
    auto it = std::begin(collection);
    std::advance(it, SharedRandom::Range(0, count));
    return *it;
}

// Index drawn in proportion to the weights; items of weight 0 are never chosen. Integer weights
// draw in [0, sum), float weights in [0, sum]. Returns the count (no item) when the weights sum
// to 0 or less; a float draw that lands on the sum picks the last item of positive weight.
// Throws "Can't pick a random index in an empty collection" on an empty list.
template <typename List, typename WeightGetter>
int WeightedRandomIndex(const List& collection, WeightGetter weightGetter) {
    const int count = static_cast<int>(std::size(collection));
    if (count == 0) throw std::runtime_error("Can't pick a random index in an empty collection");
    using W = std::decay_t<decltype(weightGetter(*std::begin(collection)))>;
    double sum = 0;
    for (const auto& item : collection) sum += static_cast<double>(weightGetter(item));
    if (!(sum > 0)) return count;
    double r;
    if constexpr (std::is_integral_v<W>) {
        const double cap = static_cast<double>(std::numeric_limits<int>::max());
        r = SharedRandom::Range(0, static_cast<int>(sum < cap ? sum : cap));
    } else {
        r = SharedRandom::Range(0.0f, static_cast<float>(sum));
    }
    double running = 0;
    int index = 0, lastPositive = count;
    for (const auto& item : collection) {
        double w = static_cast<double>(weightGetter(item));
        running += w;
        if (running > r) return index;
        if (w > 0) lastPositive = index;
        ++index;
    }
    return lastPositive;
}

// The item at WeightedRandomIndex. An empty list gives none when returnDefaultIfCollectionEmpty
// is set and throws otherwise; weights that sum to 0 or less give none and are reported.
template <typename List, typename WeightGetter, typename T = std::decay_t<decltype(*std::begin(std::declval<List&>()))>>
std::optional<T> WeightedRandom(const List& collection, WeightGetter weightGetter, bool returnDefaultIfCollectionEmpty = false) {
    if (std::size(collection) == 0 && returnDefaultIfCollectionEmpty) return std::nullopt;
    int index = WeightedRandomIndex(collection, weightGetter);
    if (index >= static_cast<int>(std::size(collection))) {
        DebugX::LogError("WeightedRandom: the weights sum to 0 or less, no item chosen");
        return std::nullopt;
    }
    auto it = std::begin(collection);
    std::advance(it, index);
    return *it;
}

// Shuffles in place (Fisher-Yates) with the shuffle's own generator, seeded from the clock.
template <typename T>
void Shuffle(std::vector<T>& list);

// The generator every Shuffle draws from (tests may seed it).
std::mt19937& ShuffleRng();

template <typename T>
void Shuffle(std::vector<T>& list) {
    size_t n = list.size();
    while (n > 1) {
        std::uniform_int_distribution<size_t> dist(0, n - 1);
        size_t k = dist(ShuffleRng());
        --n;
        std::swap(list[k], list[n]);
    }
}

// ---------------------------------------------------------------------------------------------
// Sets, queues, averages, grouping
// ---------------------------------------------------------------------------------------------

// Adds every item of `range` to the set.
template <typename Set, typename Range>
void AddRange(Set& hashSet, const Range& range) {
    for (const auto& item : range) hashSet.insert(item);
}

// Enqueues every item of `range` in order.
template <typename T, typename Range>
void EnqueueRange(std::queue<T>& queue, const Range& range) {
    for (const auto& item : range) queue.push(item);
}

// The average of the floats; 0 when empty.
template <typename Range>
float AverageOrDefault(const Range& col) {
    double sum = 0;
    size_t n = 0;
    for (const auto& v : col) { sum += static_cast<double>(v); ++n; }
    return n == 0 ? 0.0f : static_cast<float>(sum / static_cast<double>(n));
}

// Key -> values of the items with that key, in item order.
template <typename Range, typename KeyGetter, typename ValueGetter,
          typename T = std::decay_t<decltype(*std::begin(std::declval<Range&>()))>,
          typename K = std::decay_t<std::invoke_result_t<KeyGetter&, const T&>>,
          typename V = std::decay_t<std::invoke_result_t<ValueGetter&, const T&>>>
std::unordered_map<K, std::vector<V>> ToDictionaryOfLists(const Range& list, KeyGetter keyGetter, ValueGetter valueGetter) {
    std::unordered_map<K, std::vector<V>> result;
    for (const auto& item : list) result[keyGetter(item)].push_back(valueGetter(item));
    return result;
}

// ---------------------------------------------------------------------------------------------
// Dictionary counters and lists (any map type with find/erase/operator[])
// ---------------------------------------------------------------------------------------------

// The stored count; 0 when absent.
template <typename Map, typename Key>
int GetCount(const Map& dict, const Key& key) {
    auto it = dict.find(key);
    return it == dict.end() ? 0 : it->second;
}

// Adds `increment` to the stored count (0 when absent).
template <typename Map, typename Key>
void IncreaseCount(Map& dict, const Key& key, int increment = 1) {
    dict[key] = GetCount(dict, key) + increment;
}

// Subtracts `decrement`; the key is removed when the count reaches 0. Throws "Dictionary counter
// is decreased below zero" (leaving the dictionary as it was) when the count is too small.
template <typename Map, typename Key>
void DecreaseCount(Map& dict, const Key& key, int decrement = 1) {
    int count = GetCount(dict, key);
    if (count < decrement) throw std::runtime_error("Dictionary counter is decreased below zero");
    if (count == decrement) dict.erase(key);
    else dict[key] = count - decrement;
}

// The stored value; when absent, creates one with `newValueCreator`, stores and returns it.
template <typename Map, typename Key, typename Creator>
typename Map::mapped_type& GetOrCreate(Map& dict, const Key& key, Creator newValueCreator) {
    auto it = dict.find(key);
    if (it != dict.end()) return it->second;
    return dict.emplace(key, newValueCreator()).first->second;
}

// The stored value, else `defaultValue`; stores nothing.
template <typename Map, typename Key>
typename Map::mapped_type GetOrDefault(const Map& dict, const Key& key,
                                       typename Map::mapped_type defaultValue = typename Map::mapped_type{}) {
    auto it = dict.find(key);
    return it == dict.end() ? defaultValue : it->second;
}

// Appends `value` to the key's list, creating the list for an absent key.
template <typename Map, typename Key, typename Value>
void AddToList(Map& dict, const Key& key, Value&& value) {
    dict[key].push_back(std::forward<Value>(value));
}

// Removes the first equal value from the key's list; the key goes when its list is then empty.
template <typename Map, typename Key, typename Value>
void RemoveFromList(Map& dict, const Key& key, const Value& value) {
    auto it = dict.find(key);
    if (it == dict.end()) return;
    auto& list = it->second;
    for (auto v = list.begin(); v != list.end(); ++v) {
        if (*v == value) { list.erase(v); break; }
    }
    if (list.empty()) dict.erase(it);
}

// The stored list, or a new empty list (not stored) for an absent key.
template <typename Map, typename Key>
typename Map::mapped_type GetSafeList(const Map& dict, const Key& key) {
    auto it = dict.find(key);
    return it == dict.end() ? typename Map::mapped_type{} : it->second;
}

} // namespace Zantic::Zanlib
