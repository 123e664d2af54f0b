#pragma once
// Scene changes whose drawing, before and after, lies wholly in the drawing commands of what
// changed (particles moving, say): with nothing else changed since the last frame, the renderer
// draws again only where the frame's commands differ from that frame's. A mark that names its
// object lets the renderer build again only that object's commands. Any other mark of the scene
// changed has the whole frame drawn.
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/core/GameObject.h"

namespace Engine::AreaChanges {

// Marks so far.
inline uint64_t& Counter() {
    static uint64_t count = 0;
    return count;
}

// The objects marked, each with the count of its latest mark (nullptr: a mark of no known
// object). Entries up to lostUpTo may be gone.
struct MarkLog {
    struct Entry {
        uint64_t count = 0;
        const GameObject* object = nullptr;
    };
    std::array<Entry, 64> entries{};
    size_t size = 0;
    uint64_t lostUpTo = 0;
};

inline MarkLog& Log() {
    static MarkLog log;
    return log;
}

// Marks the scene changed (GameObject::MarkChanged) by such a change of pObject's drawing.
inline void Mark(const GameObject* pObject) {
    GameObject::MarkChanged();
    uint64_t count = ++Counter();
    MarkLog& log = Log();
    for (size_t i = 0; i < log.size; ++i)
        if (log.entries[i].object == pObject) {
            log.entries[i].count = count;
            return;
        }
    if (log.size == log.entries.size()) {
        log.lostUpTo = count - 1;
        log.size = 0;
    }
    log.entries[log.size++] = {count, pObject};
}

// A mark whose object is not known.
inline void Mark() { Mark(nullptr); }

// Calls pVisit(object) for each object marked after the mark count pSince; false when that is
// not known (marks were lost, or one named no object).
template <class Visit>
bool MarkedSince(uint64_t pSince, Visit&& pVisit) {
    const MarkLog& log = Log();
    if (pSince < log.lostUpTo) return false;
    for (size_t i = 0; i < log.size; ++i) {
        if (log.entries[i].count <= pSince) continue;
        if (!log.entries[i].object) return false;
        pVisit(log.entries[i].object);
    }
    return true;
}

// The marks up to pCount have been read: their entries make room for others.
inline void ForgetUpTo(uint64_t pCount) {
    MarkLog& log = Log();
    size_t kept = 0;
    for (size_t i = 0; i < log.size; ++i)
        if (log.entries[i].count > pCount) log.entries[kept++] = log.entries[i];
    log.size = kept;
    if (pCount > log.lostUpTo) log.lostUpTo = pCount;
}

// GameObject::SetDrawn for such a change of pObject's drawing.
template <class T>
void SetDrawn(const GameObject* pObject, T& pField, const T& pValue) {
    if (pField == pValue) return;
    pField = pValue;
    Mark(pObject);
}

template <class T>
void SetDrawn(T& pField, const T& pValue) {
    SetDrawn(nullptr, pField, pValue);
}

}  // namespace Engine::AreaChanges
