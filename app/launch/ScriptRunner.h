#pragma once
// Plays a scenario against the running app, one step after another across frames: waits,
// taps, drags (whole, or held across steps), typing, keys, notifications, screenshots and checks. The same input paths as a player's.
//
// One step per line; '#' starts a comment; arguments are separated by spaces, the last text
// argument takes the rest of the line:
//   wait SECONDS                     app time (simulated when headless)
//   wait-view NAME [TIMEOUT]         until the view is current and no transition runs
//   wait-node PATH [TIMEOUT]         until the node exists and is active
//   wait-trace NAME [TIMEOUT]        until a notification NAME is sent (one sent while the step
//                                    before ran counts, so "click …" then "wait-trace …" works)
//   click PATH                       tap the middle of the node, once nothing covers it
//   tap X Y                          press and release at a pixel of the picture (top-left origin)
//   drag PATH DX DY                  press on the node, move by DX, DY pixels over 10 frames, release
//   press PATH                       press on the middle of the node (once it can be tapped) and hold
//   move DX DY [FRAMES]              move the held pointer by DX, DY pixels over FRAMES frames (10)
//   release                          let go of the held pointer where it is
//                                    (press while holding, or move/release without, fails the step)
//   type PATH TEXT                   tap the input field, then type TEXT
//   key NAME                         Escape, Enter, Tab, Backspace, …
//   screenshot FILE                  save the frame as PNG; a relative FILE goes into the
//                                    screenshot folder (--screenshots DIR) when one is set
//   expect-text PATH TEXT            the node's text (a Text or an input field) equals TEXT
//   expect-active PATH               the node exists and is active in the hierarchy
//   link URL                         open the app from a launch link (https://… or qelworld://…),
//                                    as --link does; the trace and messages show it without query
//   send NAME [BODY]                 send a notification (a name the app does not know fails the
//                                    step); BODY as app/frame/TokenClasses.h describes: true/false,
//                                    a number, a text, {"class": "PopupModalToken", "popupName": …},
//                                    or the short popup form {"popup": NAME, "question", "details",
//                                    "positive", "negative", "close", "icon"}. A popup's answer is
//                                    traced as "kind":"response" with the answer's name.
// Both expect verbs allow 2 s for the screen to settle. A node path starts at a root
// ("Canvas/Views/ViewHome/Logo"); "//Name" finds the first active node of that name anywhere,
// and "//Name/Panel/Label" the path below it.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Engine {
class GameObject;
}

namespace Obrin::QELWorld {

class ScriptRunner {
public:
    static constexpr double DEFAULT_TIMEOUT = 30;

    struct Setup {
        std::string screenshotFolder;  // where relative screenshot names go; empty: the working folder
        bool echoFailures = false;     // also print failures to stderr (the console log is off)
    };
    void Configure(const Setup& pSetup) { _setup = pSetup; }

    bool Load(const std::string& pPath, std::string* pError);
    bool Parse(const std::string& pText, std::string* pError);

    // Called once before every frame.
    void Tick();
    bool Finished() const { return _next >= _steps.size() && !_failed; }
    bool Failed() const { return _failed; }
    const std::string& Error() const { return _error; }
    // The run ended before the script did: reports the line it was waiting on.
    void ReportTimeout();

    static Engine::GameObject* FindNode(const std::string& pPath);

private:
    struct Step {
        int line = 0;
        std::string verb;
        std::vector<std::string> args;
        std::string source;
        // The step as a trace or a message may show it.
        std::string Shown() const;
    };
    bool Begin(const Step& pStep);
    // True when the step is done (or failed).
    bool Continue(const Step& pStep);
    // press, move and release: a drag held across steps.
    bool ContinueHold(const Step& pStep);
    void Fail(const Step& pStep, const std::string& pMessage);
    bool NodeReady(const std::string& pPath, bool pTappable) const;
    void Report(const std::string& pMessage);
    std::string ScreenshotPath(const std::string& pName) const;

    Setup _setup;
    std::vector<Step> _steps;
    // Counts of the names that wait-trace steps wait for, taken as the current and the previous
    // step began.
    std::vector<std::string> _awaited;
    std::vector<uint64_t> _sentAtStep, _sentAtPreviousStep;
    size_t _next = 0;
    bool _running = false;
    bool _failed = false;
    std::string _error;
    double _deadline = 0;
    int _phase = 0;
    int _frames = 0;
    float _dragX = 0, _dragY = 0;
    float _startX = 0, _startY = 0;
    // The pointer a press holds until its release, and where it is now.
    bool _held = false;
    int _heldSince = 0;
    float _heldX = 0, _heldY = 0;
};

}  // namespace Obrin::QELWorld
