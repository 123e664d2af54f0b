/*
 * Gives tests a working audio setup on the engine's global singletons, with output on the Silent
 * backend. SetUp writes mixers and clips to disk, then points Resources at them, resets the world,
 * clock and preferences, and starts collecting log text. It creates no manager, so a test can
 * change files or stored volumes before calling CreateManager. Time moves just when Frames is
 * called, which makes fades and play positions repeatable. TearDown undoes the global changes that
 * would reach into the next test, such as the log observer and the disabled console.
 */
#pragma once
// A data folder with the mixer assets and a few clip files, the audio manager on an object of
// the scene, the log captured, and frames stepped as the frame loop's audio phase does.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/audio/AudioManager.h"
#include "app/audio/AudioRuntime.h"
#include "app/frame/RDebug.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavWriter.h"
#include "engine/core/Log.h"
#include "engine/core/Resources.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/store/PlayerPrefs.h"

namespace QelAppAudioTest {

namespace fs = std::filesystem;

// Durations turn into frame counts through this step: a fade of 0.6 s takes 36 frames, give or
// take float rounding.
constexpr float STEP = 1.0f / 60.0f;

// A printf format whose single %s takes the mixer name, so a literal percent sign added here would
// have to be doubled. SetUp formats it into 512 bytes, and longer text would be cut off.
inline const char* STANDARD_MIXER = R"({"name": "%s", "groups": [{"name": "Master"}],
  "snapshots": [{"name": "Muted", "volumes": {"Master": -80}}, {"name": "Unmuted", "volumes": {"Master": 0}}]})";

// Interleaved stereo with the same sample left and right, so the vector holds two values per
// frame. The default level of 0.5 peaks near 16383, half of full scale.
inline std::vector<int16_t> Tone(float pSeconds, float pFrequency, float pLevel = 0.5f) {
    size_t frames = static_cast<size_t>(pSeconds * Engine::AudioClip::FREQUENCY);
    std::vector<int16_t> pcm(frames * 2);
    for (size_t i = 0; i < frames; ++i)
        pcm[i * 2] = pcm[i * 2 + 1] = static_cast<int16_t>(
            32767 * pLevel *
            std::sin(6.2831853 * pFrequency * static_cast<double>(i) / Engine::AudioClip::FREQUENCY));
    return pcm;
}

// Returns void because ASSERT_TRUE needs that. A failed open leaves just this function, and the
// caller runs on with the failure recorded.
inline void WriteWav(const std::string& pPath, const std::vector<int16_t>& pStereo) {
    fs::create_directories(fs::path(pPath).parent_path());
    Engine::WavWriter writer;
    ASSERT_TRUE(writer.Open(pPath, Engine::AudioClip::FREQUENCY, 2, nullptr));
    writer.Write(pStereo.data(), pStereo.size() / 2);
}

// A file that cannot be opened yields an empty vector, so callers that index into the bytes check
// the size first.
inline std::vector<uint8_t> ReadFile(const std::string& pPath) {
    std::ifstream in(pPath, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class AppAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id separates test processes running side by side, and the counter separates
        // the tests within one process.
        static std::atomic<int> counter{0};
        _folder = fs::temp_directory_path() /
                  ("qel-appaudio-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        fs::remove_all(_folder);
        for (const char* mixer : {"BackgroundMusic", "SoundEffects"}) {
            char text[512];
            std::snprintf(text, sizeof text, STANDARD_MIXER, mixer);
            WriteText(std::string("Audio/Snapshots/") + mixer + ".json", text);
        }
        WriteWav(DataFile("Audio/Music/theme-a.wav"), Tone(2.0f, 220));
        WriteWav(DataFile("Audio/Music/theme-b.wav"), Tone(3.0f, 330));
        WriteWav(DataFile("Audio/SoundEffects/blip.wav"), Tone(0.2f, 880));
        Engine::Resources::SetDataFolder(_folder.string());
        Engine::World::Instance().Reset();
        Engine::Time::Reset();
        Engine::PlayerPrefs::SetFile("");
        Engine::PlayerPrefs::DeleteAll();
        // Info and Warning lines have to pass, since tests count both kinds.
        Obrin::QELWorld::RDebug::logFilter =
            Obrin::QELWorld::RDebug::Logs | Obrin::QELWorld::RDebug::Warnings;
        Engine::Log::SetConsoleEnabled(false);
        // The observer captures this fixture, so TearDown must remove it before the object dies.
        _logObserver = Engine::Log::AddObserver([this](Engine::LogLevel pLevel, const std::string& pText) {
            lines.push_back({pLevel, pText});
        });
        Engine::AudioSystem::Default().Open(Engine::AudioBackendKind::Silent, nullptr);
        // These weights are static and outlive a test. They start as fully muted, the opposite of
        // the {0, 1} expected for full volume, so a test that finds {0, 1} knows a volume was
        // really applied.
        Obrin::Core::BGMManager::ONE_WEIGHT = {1, 0};
        Obrin::Core::SFXManager::ONE_WEIGHT = {1, 0};
    }

    void TearDown() override {
        // The world goes first, while the observer and the data folder that its objects may use
        // still exist.
        Engine::World::Instance().Reset();
        Engine::AudioSystem::Default().StopRecording();
        Engine::Log::RemoveObserver(_logObserver);
        Engine::Log::SetConsoleEnabled(true);
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code error;
        fs::remove_all(_folder, error);
    }

    std::string DataFile(const std::string& pName) const { return (_folder / pName).string(); }
    void WriteText(const std::string& pName, const std::string& pText) {
        fs::create_directories((_folder / pName).parent_path());
        std::ofstream(_folder / pName) << pText;
    }

    Obrin::Core::AudioManager* CreateManager() {
        return Engine::GameObject::Create("AudioManager")->AddComponent<Obrin::Core::AudioManager>();
    }
    // Both accessors dereference without a check, so they need a manager made by CreateManager and
    // a world not reset since.
    Obrin::Core::BGMManager& Bgm() { return *Obrin::Core::AudioManager::BGM(); }
    Obrin::Core::SFXManager& Sfx() { return *Obrin::Core::AudioManager::SFX(); }

    // Frames of the fixed step, each ending in the audio phase.
    void Frames(int pCount) {
        // The clock moves before the audio step, so the step already sees the new frame's time. A
        // count of 0 does nothing.
        for (int i = 0; i < pCount; ++i) {
            Engine::Time::BeginFrame(STEP);
            Obrin::QELWorld::StepAudioFrame();
        }
    }

    struct Line {
        Engine::LogLevel level;
        std::string text;
    };
    // Counts lines of exactly this level that contain the part anywhere. Tests compare with 1 to
    // catch a message logged twice as well as one not logged.
    int CountLines(const std::string& pPart, Engine::LogLevel pLevel) const {
        int count = 0;
        for (auto& line : lines) count += line.level == pLevel && line.text.find(pPart) != std::string::npos;
        return count;
    }
    std::vector<Line> lines;

private:
    fs::path _folder;
    int _logObserver = 0;
};

}  // namespace QelAppAudioTest
