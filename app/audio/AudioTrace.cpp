/*
 * Writes audio events to the engine trace, under "audio", for music tracks and effect sources.
 * Both functions return at once when no trace is open, so callers need not check first.
 */
#include "app/audio/AudioTrace.h"

#include "engine/app/Trace.h"

namespace Obrin::Core {

void TraceTrack(const std::string& pAction, const std::string& pClip, int pTrack, float pTo,
                float pDuration) {
    if (!Engine::Trace::IsOpen()) return;
    Engine::Trace::Fields fields{
        {"action", pAction}, {"clip", pClip}, {"track", static_cast<double>(pTrack)}};
    // A negative value means "not given" and leaves the field out, while 0 is written: pTo 0 with
    // pDuration -1 records a target but no duration.
    if (pTo >= 0) fields["to"] = static_cast<double>(pTo);
    if (pDuration >= 0) fields["duration"] = static_cast<double>(pDuration);
    Engine::Trace::Write("audio", fields);
}

void TraceSource(const std::string& pAction, const std::string& pClip, int pSource, bool pLoop) {
    if (!Engine::Trace::IsOpen()) return;
    Engine::Trace::Fields fields{
        {"action", pAction}, {"clip", pClip}, {"source", static_cast<double>(pSource)}};
    // Looping is recorded only for the exact action "play"; for others pLoop is ignored.
    if (pAction == "play") fields["loop"] = pLoop;
    Engine::Trace::Write("audio", fields);
}

}  // namespace Obrin::Core
