/*
 * Keeps the sign-in in two stores: the credentials in EncryptedPlayerPref and the sign-in-at-start
 * flag in the ordinary preferences. Save writes the credentials first and derives the flag from
 * the result, so the flag is 1 only when both writes succeeded.
 */
#include "app/api/StoredCredentials.h"

#include "app/api/EncryptedPlayerPref.h"
#include "app/api/SessionKeys.h"
#include "engine/store/PlayerPrefs.h"

namespace Obrin::QELWorld {

bool StoredCredentials::Save(const std::string& pEmail, const std::string& pPassword) {
    // The && stops at the first failure: if the e-mail can't be stored, the password is not
    // written.
    bool stored = EncryptedPlayerPref::SetValue(SessionKeys::LOGIN_EMAIL_KEY, pEmail) &&
                  EncryptedPlayerPref::SetValue(SessionKeys::LOGIN_PASS_KEY, pPassword);
    // Without both credentials a sign-in at start could only fail.
    SetSignInAtStart(stored);
    return stored;
}

void StoredCredentials::SetSignInAtStart(bool pOn) {
    Engine::PlayerPrefs::SetInt(SessionKeys::IS_LOGIN_KEY, pOn ? 1 : 0);
    Engine::PlayerPrefs::Save();
}

bool StoredCredentials::SignInAtStart() {
    return Engine::PlayerPrefs::HasKey(SessionKeys::IS_LOGIN_KEY) &&
           Engine::PlayerPrefs::GetInt(SessionKeys::IS_LOGIN_KEY) == 1;
}

std::optional<std::string> StoredCredentials::Email() {
    return EncryptedPlayerPref::GetValue(SessionKeys::LOGIN_EMAIL_KEY);
}

std::optional<std::string> StoredCredentials::Password() {
    return EncryptedPlayerPref::GetValue(SessionKeys::LOGIN_PASS_KEY);
}

bool StoredCredentials::HasCredentials() {
    return Email().has_value() && Password().has_value();
}

// The flag is deleted and saved first, so sign-in at start is already off when the credentials go.
void StoredCredentials::Forget() {
    Engine::PlayerPrefs::DeleteKey(SessionKeys::IS_LOGIN_KEY);
    Engine::PlayerPrefs::Save();
    EncryptedPlayerPref::RemoveValue(SessionKeys::LOGIN_EMAIL_KEY);
    EncryptedPlayerPref::RemoveValue(SessionKeys::LOGIN_PASS_KEY);
}

}  // namespace Obrin::QELWorld
