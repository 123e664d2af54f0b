/*
 * Passes credential reads, writes and deletes straight to the default ProtectedStore and keeps no
 * copy itself, so callers cache what they read often.
 */
#include "app/api/EncryptedPlayerPref.h"

#include "app/frame/RDebug.h"
#include "engine/store/ProtectedStore.h"

namespace Obrin::QELWorld {

std::optional<std::string> EncryptedPlayerPref::GetValue(const std::string& pPlayerPrefKey) {
    return Engine::ProtectedStore::Default().Get(pPlayerPrefKey);
}

bool EncryptedPlayerPref::SetValue(const std::string& pPlayerPrefKey, const std::string& pValue) {
    if (Engine::ProtectedStore::Default().Set(pPlayerPrefKey, pValue)) return true;
    // Only the key's name: the value is a credential.
    RDebug::LogWarning("[EncryptedPlayerPref] could not store " + pPlayerPrefKey);
    // Remember ignores this result, so after a failed write the new value lasts in memory alone.
    return false;
}

bool EncryptedPlayerPref::RemoveValue(const std::string& pPlayerPrefKey) {
    return Engine::ProtectedStore::Default().Delete(pPlayerPrefKey);
}

}  // namespace Obrin::QELWorld
