#pragma once
// The plain error screen of the launch scene; once shown it stays for good.
#include <string>

#include "engine/core/GameObject.h"

namespace Engine {
class CanvasGroup;
class Text;
}  // namespace Engine

namespace Obrin::QELWorld {

class LaunchError : public Engine::Component {
public:
    enum class ErrorType { General = 0, IOSUnsupportedDevice = 1, AndroidMissingOBB = 2, InsufficientMemory = 3 };
    static std::string Name(ErrorType pType);

    void Init(ErrorType pErrorType);
    // The label's text, for the harness and tests.
    std::string Message() const;

    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void Awake() override;

private:
    void DisplayInsufficientRamError();
    void DisplayMissingOBBError();
    void DisplayIOSUnsupportedError();
    void DisplayErrorGeneral();
    void Display(const std::string* pText);

    Engine::Weak<Engine::CanvasGroup> _canvasGroup;
    Engine::Weak<Engine::Text> _labelError;
};

}  // namespace Obrin::QELWorld
