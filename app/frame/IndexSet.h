#pragma once
// A set of non-negative integers kept as a sorted list of ranges. Changed one index at a time, as the
// command sequences do, every run of consecutive indexes stays one range.
#include <climits>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/frame/Range.h"

namespace Obrin::QELWorld {

using IndexSetRangeEnumerator = std::function<void(const Range&)>;
using IndexSetIndexEnumerator = std::function<void(int)>;

class IndexSet {
public:
    // What the index queries answer for an empty set.
    static constexpr int NO_INDEX = INT_MIN;

    int Count() const { return _count; }
    int FirstIndex() const;
    int LastIndex() const;
    std::optional<Range> FirstRange() const;
    std::optional<Range> LastRange() const;

    // The callbacks must not change the set.
    void EnumerateRanges(const IndexSetRangeEnumerator& pDelegate) const;
    void EnumerateIndexes(const IndexSetIndexEnumerator& pDelegate) const;

    void AddIndex(int pIndex);
    void AddRange(int pIndex, int pLength);
    void AddRange(const Range& pRange);

    bool HasIndex(int pIndex) const;
    // True only when one stored range holds the whole of it.
    bool HasRange(const Range& pRange) const;

    bool RemoveIndex(int pIndex);
    int RemoveFirstIndex();
    int RemoveLastIndex();
    // Always false, whatever was removed.
    bool RemoveRange(int pIndex, int pLength);
    bool RemoveRange(const Range& pRange);

    // The ranges in list order, "0-3, 5, 7-9"; empty for an empty set.
    std::string ToString() const;

private:
    void Sort();
    static void InsertionSort(std::vector<Range>& pRanges);

    std::vector<Range> _ranges;
    // Sum of the stored lengths, refreshed after every change.
    int _count = 0;
};

}  // namespace Obrin::QELWorld
