#pragma once
// "audio" lines of the run's trace: what a track or an effects source plays, pauses, stops or fades.
#include <string>

namespace Obrin::Core {

// {"kind":"audio","action":…,"clip":…,"track":N}; a fade adds "to" and "duration".
void TraceTrack(const std::string& pAction, const std::string& pClip, int pTrack, float pTo = -1,
                float pDuration = -1);
// {"kind":"audio","action":…,"clip":…,"source":N}; "loop" for a play.
void TraceSource(const std::string& pAction, const std::string& pClip, int pSource, bool pLoop = false);

}  // namespace Obrin::Core
