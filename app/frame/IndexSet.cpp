/*
 * Keeps a set of integers as ranges and answers queries from the ends of the sorted list. Each add
 * or accepted remove edits the list and then calls Sort, which restores the order, joins
 * neighbours that touch and recounts the indexes. The first and last queries rely on that order
 * and on _count being current, so a new method that changes _ranges must end with Sort too.
 */
#include "app/frame/IndexSet.h"

namespace Obrin::QELWorld {

int IndexSet::FirstIndex() const { return _count <= 0 ? NO_INDEX : _ranges.front().Index; }

int IndexSet::LastIndex() const {
    if (_count <= 0) return NO_INDEX;
    const Range& last = _ranges.back();
    // Length counts the first index as well: a range at 7 with length 3 ends at 9.
    return last.Index + last.Length - 1;
}

std::optional<Range> IndexSet::FirstRange() const {
    if (_count <= 0) return std::nullopt;
    return _ranges.front().Clone();
}

std::optional<Range> IndexSet::LastRange() const {
    if (_count <= 0) return std::nullopt;
    return _ranges.back().Clone();
}

void IndexSet::EnumerateRanges(const IndexSetRangeEnumerator& pDelegate) const {
    for (const Range& range : _ranges) pDelegate(range);
}

void IndexSet::EnumerateIndexes(const IndexSetIndexEnumerator& pDelegate) const {
    for (const Range& range : _ranges) {
        for (int index = range.Index; index < range.Index + range.Length; ++index) pDelegate(index);
    }
}

void IndexSet::AddIndex(int pIndex) { AddRange(Range(pIndex)); }

void IndexSet::AddRange(int pIndex, int pLength) { AddRange(Range(pIndex, pLength)); }

void IndexSet::AddRange(const Range& pRange) {
    if (_ranges.empty()) {
        _ranges.push_back(pRange);
    } else {
        // Later ranges first: one-index additions usually extend the tail.
        bool absorbed = false;
        // One stored range at most absorbs the new one here; Sort then joins what has come to
        // touch. Adding 4 to 0-3 and 5-7 first gives 4-7, then Sort joins it with 0-3 into 0-7.
        for (auto stored = _ranges.rbegin(); stored != _ranges.rend() && !absorbed; ++stored) {
            absorbed = stored->Merge(pRange);
        }
        if (!absorbed) _ranges.push_back(pRange);
    }
    Sort();
}

bool IndexSet::HasIndex(int pIndex) const {
    for (const Range& range : _ranges) {
        if (range.ContainsIndex(pIndex)) return true;
    }
    return false;
}

bool IndexSet::HasRange(const Range& pRange) const {
    for (const Range& range : _ranges) {
        if (range.Contains(pRange)) return true;
    }
    return false;
}

bool IndexSet::RemoveIndex(int pIndex) {
    // The answer comes from this check, because RemoveRange returns false even when it removed
    // something.
    if (!HasIndex(pIndex)) return false;
    RemoveRange(Range(pIndex));
    return true;
}

int IndexSet::RemoveFirstIndex() {
    const int index = FirstIndex();
    // On an empty set the index is NO_INDEX, which no range holds, so nothing changes and NO_INDEX
    // is returned.
    RemoveIndex(index);
    return index;
}

int IndexSet::RemoveLastIndex() {
    const int index = LastIndex();
    RemoveIndex(index);
    return index;
}

bool IndexSet::RemoveRange(int pIndex, int pLength) { return RemoveRange(Range(pIndex, pLength)); }

bool IndexSet::RemoveRange(const Range& pRange) {
    // A range that spans a gap is left alone: with 0-3 and 5-7 stored, removing 2-5 changes
    // nothing.
    if (!HasRange(pRange)) return false;
    const int givenFirst = pRange.Index;
    const int givenEnd = pRange.Index + pRange.Length;

    // Walk from the last range down; an index removed after its range is usually near the tail.
    for (std::size_t i = _ranges.size(); i-- > 0;) {
        Range& stored = _ranges[i];
        if (stored.Remove(pRange)) break;
        if (stored.Equals(pRange)) {
            // Erasing moves only the slots above i, which the walk has already passed, so the
            // lower positions stay valid.
            _ranges.erase(_ranges.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (stored.Contains(pRange)) {
            // A hole in the middle: keep the left part here and append the right part.
            const Range before = stored;
            // Taking 4-5 out of 0-9 gives left 4 and right 10 - 2 - 4 = 4, so 0-3 stays and 6-9 is
            // appended. The arithmetic uses the copy because stored no longer refers to this range
            // once its slot is erased.
            const int left = givenFirst - before.Index;
            const int right = before.Length - pRange.Length - left;
            if (left <= 0) {
                _ranges.erase(_ranges.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                stored.Length = left;
            }
            if (right > 0) _ranges.emplace_back(before.Index + left + pRange.Length, right);
            break;
        }
        if (stored.ContainsIndex(givenFirst)) {
            stored.Length = givenFirst - stored.Index;
        } else if (stored.ContainsIndex(givenEnd - 1)) {
            const int storedEnd = stored.Index + stored.Length;
            stored.Index = givenEnd;
            stored.Length = storedEnd - givenEnd;
        }
    }
    Sort();
    return false;
}

std::string IndexSet::ToString() const {
    std::string text;
    for (const Range& range : _ranges) {
        if (!text.empty()) text += ", ";
        text += range.ToString();
    }
    return text;
}

void IndexSet::InsertionSort(std::vector<Range>& pRanges) {
    // A range moves in front of earlier ranges with the same Index.
    for (std::size_t i = 1; i < pRanges.size(); ++i) {
        const Range key = pRanges[i];
        std::size_t j = i;
        while (j > 0 && pRanges[j - 1].Index >= key.Index) {
            pRanges[j] = pRanges[j - 1];
            --j;
        }
        pRanges[j] = key;
    }
}

void IndexSet::Sort() {
    InsertionSort(_ranges);
    // Without this check an empty list would make the unsigned size() - 1 wrap round to a huge
    // index.
    if (_ranges.size() >= 2) {
        // One pass from the top pair down: the lower range absorbs its neighbour where they touch.
        for (std::size_t i = _ranges.size() - 1; i-- > 0;) {
            // Going downwards lets a join cascade: 0-1, 2-3, 4-5 becomes 0-1, 2-5 and then 0-5.
            if (_ranges[i].Merge(_ranges[i + 1])) {
                _ranges.erase(_ranges.begin() + static_cast<std::ptrdiff_t>(i + 1));
            }
        }
        InsertionSort(_ranges);
    }
    _count = 0;
    for (const Range& range : _ranges) _count += range.Length;
}

}  // namespace Obrin::QELWorld
