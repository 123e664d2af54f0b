/*
 * Describes the api library to the app: its name and its settings hook.
 */
#include "app/api/ApiLibrary.h"

#include "app/api/ApiSetup.h"

namespace Obrin::QELWorld {

AppLibrary ApiLibrary() {
    AppLibrary library;
    library.name = "api";
    library.declareSettings = DeclareApiSettings;
    return library;
}

}  // namespace Obrin::QELWorld
