#pragma once
// How the app runs its sound: the output it opens at boot (with an optional recording) and the
// step the frame loop runs in its audio phase.
#include <string>

namespace Obrin::QELWorld {

// Opens the output: silent when headless, otherwise the device when there is one. With a
// pRecordPath everything mixed is written there as WAV. False (with a message) only when the
// recording cannot be created; a missing device is logged and leaves the sound silent.
bool StartAudioOutput(bool pHeadless, const std::string& pRecordPath, std::string* pError);
// Ends the recording and closes the device.
void StopAudioOutput();

// The audio phase of a frame, after all updates: the music fades (by the frame's time), then
// the mix (by the frame's unscaled time).
void StepAudioFrame();

}  // namespace Obrin::QELWorld
