#include <algorithm>

#include "engine/anim/TweenCore.h"

namespace Engine::TweenDetail {
namespace {

// A frame long enough to hold thousands of short loops replays only the last few; the values
// end up the same, only the callbacks of the skipped passes are lost.
constexpr int MAX_REPLAYED_PASSES = 64;

// Where an item falls due on the timeline: a little early, so that frame times summing to just
// under its start do not make it a frame late. Every comparison uses this one time.
double Due(double pStart) { return pStart > TIME_EPSILON ? pStart - TIME_EPSILON : pStart; }

double ChildPosition(const SequenceItem& pItem, double pTimeline) {
    if (pTimeline < Due(pItem.start)) return BEFORE_START;
    // Within rounding of either end is that end, so children show their exact start and end values.
    double position = pTimeline - pItem.start;
    if (position < TIME_EPSILON) return 0;
    return position > pItem.span - TIME_EPSILON ? pItem.span : position;
}

}  // namespace

void SequenceCore::Add(SequenceItem pItem) {
    duration = std::max(duration, pItem.start + pItem.span);
    // Sorted by start; equal starts keep the order they were added in.
    auto at = std::upper_bound(items.begin(), items.end(), pItem.start,
                               [](double start, const SequenceItem& item) { return start < item.start; });
    items.insert(at, std::move(pItem));
}

double SequenceCore::TimelineAt(int pLoop, double pLocal) const {
    if (duration <= 0) return 0;
    float t = float(pLocal / duration);
    if (Backward(pLoop)) t = 1 - t;
    return std::clamp(double(EaseAt(t)) * duration, 0.0, duration);
}

void SequenceCore::Drive(double pFrom, double pTo, bool pFromInclusive, bool pCallbacks) {
    auto visit = [&](SequenceItem& item, bool reached) {
        if (item.tween) {
            double p = ChildPosition(item, pTo);
            if (p != item.tween->position) item.tween->Goto(p);
        } else if (pCallbacks && reached) {
            Fire(item.callback);
        }
    };
    if (pTo >= pFrom) {
        for (size_t i = 0; i < items.size() && !dead; ++i) {
            double at = Due(items[i].start);
            visit(items[i], (at > pFrom || (pFromInclusive && at == pFrom)) && at <= pTo);
        }
    } else {
        for (size_t i = items.size(); i-- > 0 && !dead;) {
            double at = Due(items[i].start);
            visit(items[i], at >= pTo && at < pFrom);
        }
    }
}

void SequenceCore::Rewind() {
    for (size_t i = items.size(); i-- > 0;) {
        Core* child = items[i].tween;
        if (child && child->position != BEFORE_START) child->Goto(BEFORE_START);
    }
    lastLoop = -1;
    lastTimeline = 0;
}

void SequenceCore::Apply(int pLoop, double pLocal) {
    double to = TimelineAt(pLoop, pLocal);
    bool fresh = lastLoop < 0;
    if (fresh) {
        lastLoop = 0;
        lastTimeline = 0;
    }

    if (pLoop < lastLoop) {
        // Only a parent playing backwards gets here: show the state, skip the callbacks.
        Drive(lastTimeline, to, false, false);
    } else if (pLoop == lastLoop) {
        Drive(lastTimeline, to, fresh, true);
    } else {
        Drive(lastTimeline, PassEnd(lastLoop), fresh, true);
        int first = std::max(lastLoop + 1, pLoop - MAX_REPLAYED_PASSES);
        for (int loop = first; loop <= pLoop && !dead; ++loop) {
            bool restart = loopType != LoopType::Yoyo;
            if (restart) Rewind();
            double passStart = Backward(loop) ? duration : 0;
            Drive(passStart, loop == pLoop ? to : PassEnd(loop), restart, true);
        }
    }
    lastLoop = pLoop;
    lastTimeline = to;
}

}  // namespace Engine::TweenDetail
