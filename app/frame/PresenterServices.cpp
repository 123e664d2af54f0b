/*
 * Keeps the shared sound service pointer, which is null until set and is not owned here.
 */
#include "app/frame/PresenterServices.h"

namespace Obrin::QELWorld {

namespace {
ISoundService* gSoundService = nullptr;
}

ISoundService* GetSoundService() { return gSoundService; }
void SetSoundService(ISoundService* pService) { gSoundService = pService; }

}  // namespace Obrin::QELWorld
