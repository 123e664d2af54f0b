// A player's path through a dialog, scripted against the whole app as a process: what the trace
// records and what the recording of the mix holds.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/AppProcess.h"

using QelTest::FindLine;
using QelTest::RunApp;

namespace {

// The rate and channel count stay 0 until ReadWav meets a format chunk, and its last check relies
// on that. One frame holds a sample for each channel, so a position in the samples is the frame
// number times the channels.
struct Wav {
    int rate = 0;
    int channels = 0;
    std::vector<int16_t> samples;  // interleaved
};

// 16-bit PCM WAV, the format the recorder writes.
bool ReadWav(const std::string& pPath, Wav* pOut) {
    std::ifstream file(pPath, std::ios::binary);
    // The extra parentheses around the first iterator make this a variable; without them the line
    // would declare a function.
    std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) return false;
    // The 12 bytes of the RIFF header come first and the chunks follow one after another from
    // there.
    size_t at = 12;
    int bits = 0;
    // A chunk opens with a 4-byte id and a 4-byte size, so at least 8 bytes must be left before
    // either is read.
    while (at + 8 <= bytes.size()) {
        uint32_t size;
        // Copied rather than cast, as a chunk may start at an address not aligned for a 32-bit
        // read. The bytes are taken in the host's order, which must be little-endian like the
        // file.
        std::memcpy(&size, &bytes[at + 4], 4);
        const char* id = &bytes[at];
        if (std::memcmp(id, "fmt ", 4) == 0) {
            uint16_t channels, bitsPerSample;
            uint32_t rate;
            // The offsets count from the chunk's id: 8 bytes of chunk header and 2 of format tag
            // put the channels at 10, the rate at 12 and the bits per sample at 22.
            std::memcpy(&channels, &bytes[at + 10], 2);
            std::memcpy(&rate, &bytes[at + 12], 4);
            std::memcpy(&bitsPerSample, &bytes[at + 22], 2);
            pOut->channels = channels;
            pOut->rate = static_cast<int>(rate);
            bits = bitsPerSample;
        } else if (std::memcmp(id, "data", 4) == 0) {
            // The declared size is cut to the bytes present, so the copy ends within the file.
            // With the chunk at 36 in a file of 444 bytes and a declared size of 1000, min(1000,
            // 400) / 2 gives 200 samples.
            size_t count = std::min<size_t>(size, bytes.size() - at - 8) / 2;
            pOut->samples.resize(count);
            std::memcpy(pOut->samples.data(), &bytes[at + 8], count * 2);
        }
        // RIFF pads a chunk of odd length with one byte that its size does not count: a size of 5
        // moves on by 8 + 5 + 1 = 14. Without the pad every later id would be read one byte off.
        at += 8 + size + (size & 1);
    }
    // A file without samples still passes here; Peak then returns 0 for it.
    return bits == 16 && pOut->rate > 0 && pOut->channels > 0;
}

// The last argument turns exceptions off for the parse, so a malformed line gives a discarded
// value here.
nlohmann::json Fields(const QelTest::TraceLine& pLine) {
    return nlohmann::json::parse(pLine.raw, nullptr, false);
}

// Each call overwrites script.txt in the folder, so a loop over cases can share one folder. The
// run comes back through pRun, and judging its exit code is left to the caller.
void RunScript(const std::string& pFolder, const std::string& pText, QelTest::AppRun* pRun) {
    std::string script = pFolder + "/script.txt";
    // The stream is a temporary that closes at the end of this statement, so the script is fully
    // on disk before the app starts.
    std::ofstream(script) << pText;
    *pRun = RunApp({"--seconds", "30", "--set", "splash.minDelay=0", "--script", script});
}

// The highest absolute sample in a window that starts at pFrom and lasts pSeconds; the second
// number is a length, not an end time. Seconds become whole frames before the channels are
// multiplied in, so the window starts on a frame's first sample: 0.5 s at 48000 Hz in stereo is
// index 48000.
int Peak(const Wav& pWav, double pFrom, double pSeconds) {
    size_t first = static_cast<size_t>(pFrom * pWav.rate) * pWav.channels;
    // A window past the end of the recording is cut short, and one wholly outside it gives 0.
    size_t last =
        std::min(pWav.samples.size(), first + static_cast<size_t>(pSeconds * pWav.rate) * pWav.channels);
    int peak = 0;
    for (size_t i = first; i < last; ++i) peak = std::max(peak, std::abs(static_cast<int>(pWav.samples[i])));
    return peak;
}

}  // namespace

// The tap follows the click at once, while the dialog is on its way out. Order is shown by
// searching the trace onward from the line found before; FindLine gives a negative index when
// nothing matches, so a missing line fails the comparison too.
TEST(PopupScript, TheAnswerComesFirstThenTheCloseAndASecondTapDoesNothingAndTheTapIsHeard) {
    std::string folder = QelTest::MakeTempFolder("qel_popup_script");
    std::string wav = folder + "/tap.wav";
    std::string script = folder + "/modal.txt";
    std::ofstream(script) << "wait-view Home 20\n"
                             "wait 0.5\n"
                             "send PopupManagerLoadPopup {\"popup\":\"PopupModal\",\"question\":\"Enter?\","
                             "\"details\":\"It costs 10 tokens.\",\"positive\":\"YES\",\"negative\":\"NO\"}\n"
                             "wait-node //ButtonNegative 5\n"
                             "wait 1\n"
                             "click //ButtonNegative\n"
                             "tap 175 555\n"
                             "wait 1\n";
    auto run =
        RunApp({"--seconds", "40", "--set", "splash.minDelay=0", "--script", script, "--audio-out", wav});
    ASSERT_EQ(run.exitCode, 0) << run.output;

    int response = FindLine(run.trace, "response", "");
    ASSERT_GE(response, 0);
    EXPECT_EQ(run.trace[response].value, "Negative");
    int out = FindLine(run.trace, "notification", "PopupManagerPopupAnimateOutComplete", response);
    EXPECT_GT(out, response) << "the answer comes before the popup has animated out";
    EXPECT_GT(FindLine(run.trace, "notification", "PopupManagerRemoved", out), out);
    // The search starts one line further on, otherwise it would find the first answer again.
    EXPECT_LT(FindLine(run.trace, "response", "", response + 1), 0) << "the second tap answers nothing";

    Wav recording;
    ASSERT_TRUE(ReadWav(wav, &recording));
    // The time in the trace serves as a position in the recording, so both have to count from the
    // same start.
    double tapTime = run.trace[response].t;
    // The window ends 0.2 s before the tap: with the answer at 3.0 s it starts at 0.2 and lasts
    // 2.6, up to 2.8.
    EXPECT_EQ(Peak(recording, 0.2, tapTime - 0.4), 0) << "silent before the tap";
    EXPECT_GT(Peak(recording, tapTime, 0.3), 1000) << "the button tap is heard";
    std::filesystem::remove_all(folder);
}

// Each case starts the app anew, so no dialog or answer carries over from one key to the next.
TEST(PopupScript, ADialogOpenedByClassIsTracedWithItsTextsAndTheKeysAnswerByName) {
    struct Case {
        const char* name;
        const char* buttons;  // the token's button fields
        const char* key;
        const char* answer;  // empty: the dialog stays open
    };
    const Case cases[] = {
        {"Escape cancels a question", R"("buttonLabelPositive":"YES","buttonLabelNegative":"NO")", "Escape",
         "Negative"},
        {"Escape presses a close control first",
         R"("buttonLabelPositive":"YES","buttonLabelNegative":"NO","showCloseButton":true)", "Escape",
         "Close"},
        {"Enter takes the positive answer", R"("buttonLabelPositive":"OK")", "Enter", "Positive"},
        {"a message with only a positive answer stays on Escape", R"("buttonLabelPositive":"OK")", "Escape",
         ""},
    };
    std::string folder = QelTest::MakeTempFolder("qel_popup_script");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QelTest::AppRun run;
        // The key waits for the end of the opening animation. Where no answer is expected, one
        // more step checks that the dialog is still there, and its failure would show in the exit
        // code.
        RunScript(
            folder,
            std::string(
                "wait-view Home 20\n"
                "send PopupManagerLoadPopup {\"class\":\"PopupModalToken\",\"popupName\":\"PopupModal\","
                "\"questionLabel\":\"Enter the draw?\",\"detailsLabel\":\"It costs 10 tokens.\",") +
                c.buttons + "}\nwait-trace PopupManagerPopupAnimateInComplete 5\nkey " + c.key +
                "\nwait 0.5\n" + (*c.answer ? "" : "expect-active //PopupModal\n"),
            &run);
        ASSERT_EQ(run.exitCode, 0) << run.output;

        // The first popup line is the opening one; the search for the close starts right after it
        // so that the same line is not taken twice.
        int opened = FindLine(run.trace, "popup", "PopupModal");
        ASSERT_GE(opened, 0);
        auto open = Fields(run.trace[opened]);
        EXPECT_EQ(open.value("event", ""), "open");
        EXPECT_EQ(open.value("title", ""), "Enter the draw?");
        EXPECT_EQ(open.value("text", ""), "It costs 10 tokens.");

        int response = FindLine(run.trace, "response", "");
        int closed = FindLine(run.trace, "popup", "PopupModal", opened + 1);
        if (!*c.answer) {
            // The message is built only when the check fails, so the negative index of a missing
            // answer is not used on the trace.
            EXPECT_LT(response, 0) << run.trace[response].raw;
            EXPECT_LT(closed, 0);
            continue;
        }
        ASSERT_GE(response, 0);
        EXPECT_EQ(run.trace[response].value, c.answer);
        ASSERT_GT(closed, response) << "answered, then closed";
        auto close = Fields(run.trace[closed]);
        EXPECT_EQ(close.value("event", ""), "close");
        EXPECT_EQ(close.value("answer", ""), c.answer);
    }
    std::filesystem::remove_all(folder);
}

// The label is checked by the script's own expect-text step, so the exit code carries the result.
// Both cases look at the same node, and only the forceUpdate value changes its text.
TEST(PopupScript, TheForcedUpdatesBodyClassComesFromTheConfigLibrary) {
    struct Case {
        bool forced;
        const char* secondButton;
    };
    const Case cases[] = {{true, "QUIT"}, {false, "NOT NOW"}};
    std::string folder = QelTest::MakeTempFolder("qel_popup_script");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.secondButton);
        QelTest::AppRun run;
        // The flag goes in without quotes as a JSON true or false, since the field refuses other
        // types. The expected label is the rest of the line, so NOT NOW needs no quoting.
        RunScript(
            folder,
            std::string(
                "wait-view Home 20\n"
                "send PopupManagerLoadPopup {\"class\":\"PopupToken\",\"popupName\":\"PopupForcedUpdate\","
                "\"RequestBody\":{\"class\":\"ForcedUpdateTokenBody\",\"newVersion\":\"99.0.0\","
                "\"forceUpdate\":") +
                (c.forced ? "true" : "false") +
                "}}\nwait-trace PopupManagerPopupAnimateInComplete 5\n"
                "expect-text //PopupForcedUpdate/Panel/Buttons/ButtonNotNow/Face/Label " +
                c.secondButton + "\n",
            &run);
        EXPECT_EQ(run.exitCode, 0) << run.output;
    }
    std::filesystem::remove_all(folder);
}
