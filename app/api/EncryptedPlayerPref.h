#pragma once
// Credentials in the platform's protected storage (the engine's encrypted store under the state
// folder). A key that is absent, or a store that cannot be read, gives no value.
#include <optional>
#include <string>

namespace Obrin::QELWorld {

class EncryptedPlayerPref {
public:
    static std::optional<std::string> GetValue(const std::string& pPlayerPrefKey);
    // Stores and writes through at once; false when the store could not be written.
    static bool SetValue(const std::string& pPlayerPrefKey, const std::string& pValue);
    static bool RemoveValue(const std::string& pPlayerPrefKey);
};

}  // namespace Obrin::QELWorld
