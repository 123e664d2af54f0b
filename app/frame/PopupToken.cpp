/*
 * Names the popup load options and lets a token's option be set once.
 */
#include "app/frame/PopupToken.h"

#include "app/frame/RDebug.h"

namespace Obrin::QELWorld {

std::string ToString(PopupLoadOption pOption) {
    switch (pOption) {
        case PopupLoadOption::LoadAndShow: return "LoadAndShow";
        case PopupLoadOption::LoadAndShowAndPool: return "LoadAndShowAndPool";
        case PopupLoadOption::PreloadOnly: return "PreloadOnly";
    }
    // Reached only by a value outside the enum, which gets the default option's name.
    return "LoadAndShow";
}

void PopupToken::SetLoadOption(PopupLoadOption pOption) {
    // A separate flag is needed because LoadAndShow is both the default and a valid choice.
    if (_loadOptionExternallySet) {
        RDebug::LogWarning("- already set!", RDebug::GRAY, RDebug::GRAY);
        return;
    }
    _loadOption = pOption;
    _loadOptionExternallySet = true;
}

}  // namespace Obrin::QELWorld
