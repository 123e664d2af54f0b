#pragma once
// A run of consecutive integers, the element of an IndexSet.
#include <string>

namespace Obrin::QELWorld {

class Range {
public:
    explicit Range(int pIndex) : Index(pIndex), Length(1) {}
    Range(int pIndex, int pLength) : Index(pIndex), Length(pLength) {}

    int Index;
    int Length;

    bool ContainsIndex(int pIndex) const;
    // The other range lies wholly inside this one.
    bool Contains(const Range& pRange) const;
    bool Equals(const Range& pRange) const;
    // Absorbs a range that starts inside this one or right after its end; one that starts before
    // this range is never absorbed.
    bool Merge(const Range& pRange);
    // Drops the other range when it is this range's head or tail (but not the whole of it).
    bool Remove(const Range& pRange);
    Range Clone() const;
    // "5" for a single integer, "3-7" for a longer run.
    std::string ToString() const;

    bool operator==(const Range& pRange) const { return Equals(pRange); }
};

}  // namespace Obrin::QELWorld
