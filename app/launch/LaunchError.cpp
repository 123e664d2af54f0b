/*
 * Fills and reveals the launch error label. The canvas group starts at alpha 0, Init picks the
 * text for the error type, and Display writes it and raises the alpha to 1. Nothing here lowers it
 * again.
 */
#include "app/launch/LaunchError.h"

#include "engine/core/Log.h"
#include "engine/layout/FieldBinder.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Text.h"

namespace Obrin::QELWorld {

std::string LaunchError::Name(ErrorType pType) {
    switch (pType) {
        case ErrorType::General: return "General";
        case ErrorType::IOSUnsupportedDevice: return "IOSUnsupportedDevice";
        case ErrorType::AndroidMissingOBB: return "AndroidMissingOBB";
        case ErrorType::InsufficientMemory: return "InsufficientMemory";
    }
    // Reached only by a value outside the enum, for example one cast from an integer.
    return "General";
}

void LaunchError::DeclareFields(Engine::FieldBinder& pBinder) {
    pBinder.Bind("_canvasGroup", _canvasGroup);
    pBinder.Bind("_labelError", _labelError);
}

void LaunchError::Awake() {
    // Only the alpha changes, so the object stays active and its label can still be read and
    // written.
    if (auto* group = _canvasGroup.Get()) group->SetAlpha(0);
}

std::string LaunchError::Message() const { return _labelError ? _labelError->text() : ""; }

void LaunchError::Init(ErrorType pErrorType) {
    // The type's name is appended to the text already in the label, so "Error: " would become
    // "Error: General". Only the general error keeps this result; the other types replace the
    // whole label in Display.
    if (auto* label = _labelError.Get()) label->SetText(label->text() + Name(pErrorType));
    switch (pErrorType) {
        case ErrorType::InsufficientMemory: DisplayInsufficientRamError(); break;
        case ErrorType::AndroidMissingOBB: DisplayMissingOBBError(); break;
        case ErrorType::IOSUnsupportedDevice: DisplayIOSUnsupportedError(); break;
        case ErrorType::General: DisplayErrorGeneral(); break;
    }
    // Headless runs have no screen to read; the platform log carries what the player would see.
    Engine::Log::Info("Launch error screen: " + Message());
}

void LaunchError::Display(const std::string* pText) {
    // A null text leaves the label as it is. A missing label does not stop the group from being
    // shown.
    if (auto* label = _labelError.Get(); label && pText) label->SetText(*pText);
    if (auto* group = _canvasGroup.Get()) group->SetAlpha(1);
}

void LaunchError::DisplayInsufficientRamError() {
    static const std::string TEXT = "This device has insufficient memory to run this app.";
    Display(&TEXT);
}

void LaunchError::DisplayMissingOBBError() {
    static const std::string TEXT = "Please re-install the app with media permissions enabled.";
    Display(&TEXT);
}

void LaunchError::DisplayIOSUnsupportedError() {
    static const std::string TEXT = "This app is not supported on this device.";
    Display(&TEXT);
}

// Null keeps the text that Init has just put together.
void LaunchError::DisplayErrorGeneral() { Display(nullptr); }

}  // namespace Obrin::QELWorld
