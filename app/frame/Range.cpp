/*
 * Interval arithmetic on a start and a length, where Index + Length is the first integer after the
 * range.
 */
#include "app/frame/Range.h"

#include <algorithm>

namespace Obrin::QELWorld {

bool Range::ContainsIndex(int pIndex) const { return Index <= pIndex && pIndex < Index + Length; }

bool Range::Contains(const Range& pRange) const {
    return pRange.Index >= Index && pRange.Index + pRange.Length <= Index + Length;
}

bool Range::Equals(const Range& pRange) const { return Index == pRange.Index && Length == pRange.Length; }

bool Range::Merge(const Range& pRange) {
    if (Index <= pRange.Index && pRange.Index <= Index + Length) {
        // The maximum keeps a range that already covers the other: 3-7 merged with 4-5 keeps
        // length 5, while merging it with 8-9 gives 10 - 3 = 7.
        Length = std::max(Length, pRange.Index + pRange.Length - Index);
        return true;
    }
    return false;
}

bool Range::Remove(const Range& pRange) {
    // An equal range is the set's business: it deletes the whole range itself.
    if (Equals(pRange)) return false;
    if (pRange.Index == Index) {
        // Taking 3-4 off 3-7 moves Index to 5 and leaves Length 3.
        Index += pRange.Length;
        Length -= pRange.Length;
        return true;
    }
    if (pRange.Index + pRange.Length == Index + Length) {
        Length -= pRange.Length;
        return true;
    }
    // A part from the middle would leave two pieces, which one Range cannot hold.
    return false;
}

Range Range::Clone() const { return Range(Index, Length); }

std::string Range::ToString() const {
    if (Length < 2) return std::to_string(Index);
    return std::to_string(Index) + "-" + std::to_string(Index + Length - 1);
}

}  // namespace Obrin::QELWorld
