#pragma once
// Random picks for game content. Every pick draws from RandomTools::Rand(), one
// shared generator seeded on first use with the millisecond part of the local time;
// tests and runs that must repeat (headless, --seed) call Reseed first.
#include <cstdint>
#include <list>
#include <random>
#include <vector>

struct RandomTools {
    static std::mt19937& Rand();
    static void Reseed(std::uint32_t seed);

    // Uniform in 0 .. count-1 (0 when count <= 0).
    static int PickRandomIndex(int count);
    // Uniform integer in lo .. hi inclusive.
    static int RangeInclusive(int lo, int hi);

    // Callers pass non-empty collections.
    template <class T> static const T& PickRandomOne(const std::vector<T>& items) {
        return items[PickRandomIndex(static_cast<int>(items.size()))];
    }
    template <class T> static const T& PickRandomOne(const std::list<T>& items) {
        auto it = items.begin();
        std::advance(it, PickRandomIndex(static_cast<int>(items.size())));
        return *it;
    }
    // Weighted pick: a draw r in 1..sum walks the weights; see WeightedIndex.
    template <class T> static const T& PickRandomOne(const std::vector<T>& items, const std::vector<int>& weights) {
        int sum = 0;
        for (int w : weights) sum += w;
        const int r = RangeInclusive(1, sum);
        int index = WeightedIndex(weights, r);
        const int last = static_cast<int>(items.size()) - 1;
        return items[index < last ? index : last];
    }
    // The first index whose weight is at least r (r reduced by each weight passed); 0 if none.
    static int WeightedIndex(const std::vector<int>& weights, int r);

    // k distinct elements: k = n when n < size, else size - 1 (one fewer than all).
    template <class T> static std::vector<T> PickRandom(const std::vector<T>& items, int n) {
        const int len = static_cast<int>(items.size());
        std::vector<T> result;
        const int k = n < len ? n : len - 1;
        if (k <= 0) return result;
        std::vector<int> order(len);
        for (int i = 0; i < len; ++i) order[i] = i;
        for (int i = 0; i < k; ++i) {
            std::swap(order[i], order[RangeInclusive(i, len - 1)]);
            result.push_back(items[order[i]]);
        }
        return result;
    }
};
