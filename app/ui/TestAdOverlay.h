#pragma once
// The test advertisement of the local test ad network: a full-screen root drawn above every view
// and popup, taking every tap while it is up. A tap on its body counts as a click (it opens
// nothing); its close control ends the ad. The close control appears when the countdown ends;
// headless, an ad whose body was not tapped closes itself then instead.
//
//   TestAd            the root (its own canvas, in front of everything)
//     Backdrop        dark, catches the taps beside the card
//     Body            the card: "TEST AD", the format, the ad unit, the countdown
//     Close           the X, shown once the countdown ends
#include <functional>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/TestAdNetwork.h"

namespace Engine {
class Button;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

// Runs on the overlay's root: the countdown, the close control and the callbacks of one ad.
class TestAdCountdown : public Engine::Component {
public:
    void Begin(double pSeconds, bool pHeadless, Engine::Text* pCountdown, Engine::Button* pBody,
               Engine::Button* pClose, std::function<void()> pOnClick, std::function<void()> pOnDismiss);
    // Forgets the callbacks (the ad was taken away).
    void Drop();
    double SecondsLeft() const { return _seconds; }

protected:
    void Update() override;

private:
    void Finish();
    void Close();

    double _seconds = 0;
    bool _headless = false;
    bool _clicked = false;
    bool _finished = false;
    Engine::Weak<Engine::Text> _countdown;
    Engine::Weak<Engine::GameObject> _close;
    std::function<void()> _onClick;
    std::function<void()> _onDismiss;
};

class TestAdOverlay : public Engine::ITestAdPresenter {
public:
    static constexpr const char* ROOT_NAME = "TestAd";
    // In front of the roots of the app, which keep the default order 0.
    static constexpr int SORTING_ORDER = 10000;

    explicit TestAdOverlay(bool pHeadless) : _headless(pHeadless) {}
    ~TestAdOverlay() override;

    void Show(const std::string& pAdUnit, Engine::AdFormat pFormat, double pSeconds, std::function<void()> pOnClick,
              std::function<void()> pOnDismiss) override;
    void Hide() override;

private:
    bool _headless;
    Engine::Weak<Engine::GameObject> _root;
};

}  // namespace Obrin::QELWorld
