#pragma once
// Plays a scenario against the running app, one step after another across frames: waits,
// taps, drags, typing, keys, screenshots and checks of texts. The same input paths as a player's.
//
// One step per line; '#' starts a comment; arguments are separated by spaces, the last text
// argument takes the rest of the line:
//   wait SECONDS                     app time (simulated when headless)
//   wait-view NAME [TIMEOUT]         until the view is current and no transition runs
//   wait-node PATH [TIMEOUT]         until the node exists and is active
//   click PATH                       tap the middle of the node, once nothing covers it
//   tap X Y                          press and release at a pixel of the picture (top-left origin)
//   drag PATH DX DY                  press on the node, move by DX, DY pixels over 10 frames, release
//   type PATH TEXT                   tap the input field, then type TEXT
//   key NAME                         Escape, Enter, Tab, Backspace, …
//   screenshot FILE                  save the next drawn frame as PNG
//   expect-text PATH TEXT            the node's text (a Text or an input field) equals TEXT
//   send NAME [BODY]                 send a notification; BODY is JSON: true/false, a number, a
//                                    text, or {"popup": NAME, "question", "details", "positive",
//                                    "negative", "close"} for a popup token (its answer is traced)
// A node path starts at a root ("Canvas/Views/ViewHome/Logo"); "//Name" finds the first
// active node of that name anywhere.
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

    bool Load(const std::string& pPath, std::string* pError);
    bool Parse(const std::string& pText, std::string* pError);

    // Called once before every frame.
    void Tick();
    bool Finished() const { return _next >= _steps.size() && !_failed; }
    bool Failed() const { return _failed; }
    const std::string& Error() const { return _error; }

    static Engine::GameObject* FindNode(const std::string& pPath);

private:
    struct Step {
        int line = 0;
        std::string verb;
        std::vector<std::string> args;
        std::string source;
    };
    bool Begin(const Step& pStep);
    // True when the step is done (or failed).
    bool Continue(const Step& pStep);
    void Fail(const Step& pStep, const std::string& pMessage);
    bool NodeReady(const std::string& pPath, bool pTappable) const;

    std::vector<Step> _steps;
    size_t _next = 0;
    bool _running = false;
    bool _failed = false;
    std::string _error;
    double _deadline = 0;
    int _phase = 0;
    int _frames = 0;
    float _dragX = 0, _dragY = 0;
    float _startX = 0, _startY = 0;
};

}  // namespace Obrin::QELWorld
