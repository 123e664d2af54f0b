#pragma once
// The sign-in kept between launches: the e-mail and password in protected storage, and the
// preference that says whether they sign the member in at start.
#include <optional>
#include <string>

namespace Obrin::QELWorld {

class StoredCredentials {
public:
    // What a successful sign-in on the sign-in page keeps: both credentials, sign-in at start on.
    static bool Save(const std::string& pEmail, const std::string& pPassword);
    // Sets the sign-in-at-start preference to 1 or 0 and writes the preferences.
    static void SetSignInAtStart(bool pOn);
    // The preference exists and holds 1.
    static bool SignInAtStart();
    static std::optional<std::string> Email();
    static std::optional<std::string> Password();
    // Whether an e-mail and a password are stored (never their values).
    static bool HasCredentials();
    // Removes the preference and both credentials.
    static void Forget();
};

}  // namespace Obrin::QELWorld
