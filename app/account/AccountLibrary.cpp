/*
 * Describes the account part of the app as an AppLibrary value: a name and two callbacks, one
 * declaring the keyboard height setting and one registering component types by name. Calling
 * AccountLibrary runs neither callback; whoever holds the returned value decides when they run.
 */
#include "app/account/AccountLibrary.h"

#include "app/account/FullRegRegistration.h"
#include "app/account/KeyboardArea.h"
#include "app/account/KeyboardSizeOffset.h"
#include "app/account/LiteRegRegistration.h"
#include "app/account/QelButton.h"
#include "app/account/QelDropDown.h"
#include "app/account/QelInputField.h"
#include "app/account/SuggestionTextButton.h"
#include "engine/core/Settings.h"
#include "engine/layout/ComponentRegistry.h"

namespace Obrin::QELWorld {

AppLibrary AccountLibrary() {
    AppLibrary library;
    library.name = "account";
    library.declareSettings = [] {
        // The floor and the default of 0 agree with KeyboardArea::Height, which reads this setting
        // by the same constant and treats 0 as no keyboard.
        Engine::Settings::Instance()
            .Declare(
                KeyboardArea::HEIGHT_SETTING, Engine::Settings::Kind::Int,
                "pixels of the picture an on-screen keyboard covers at the bottom while a field is edited "
                "(0: none; fakes a phone's keyboard)")
            .AtLeast(0);
    };
    library.registerComponents = [] {
        auto& registry = Engine::ComponentRegistry::Instance();
        registry.Register<QelInputField>("QelInputField");
        registry.Register<QelButton>("QelButton");
        registry.Register<QelDropDown>("QelDropDown");
        registry.Register<SuggestionTextButton>("SuggestionTextButton");
        registry.Register<KeyboardSizeOffset>("KeyboardSizeOffset");
        RegisterLiteRegComponents();
        // RegisterFullRegComponents adds its types to this same registry instance.
        RegisterFullRegComponents();
    };
    return library;
}

}  // namespace Obrin::QELWorld
