/*
 * Opens, steps and closes the default audio system for the app. Opening comes first, since the
 * recording is attached to the opened system, and each frame then moves the music fades before
 * mixing.
 */
#include "app/audio/AudioRuntime.h"

#include "app/audio/AudioManager.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace Obrin::QELWorld {

bool StartAudioOutput(bool pHeadless, const std::string& pRecordPath, std::string* pError) {
    auto& audio = Engine::AudioSystem::Default();
    std::string note;
    audio.Open(pHeadless ? Engine::AudioBackendKind::Silent : Engine::AudioBackendKind::Auto, &note);
    // A note from Open is only a warning and does not affect the result.
    if (!note.empty()) Engine::Log::Warning(note);
    return pRecordPath.empty() || audio.RecordTo(pRecordPath, pError);
}

void StopAudioOutput() {
    Engine::AudioSystem::Default().Close();
}

void StepAudioFrame() {
    // Fades follow game time and the mix real time: at half time scale, a 20 ms frame moves fades
    // by 10 ms but mixes 20 ms.
    Core::AudioManager::FrameStep(Engine::Time::deltaTime());
    Engine::AudioSystem::Default().Update(Engine::Time::unscaledDeltaTime());
}

}  // namespace Obrin::QELWorld
