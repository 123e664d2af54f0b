#pragma once
// Stored-preference keys of the signed-in state and the registration level names.
namespace Obrin::QELWorld {

struct SessionKeys {
    // Protected storage.
    static constexpr const char* LOGIN_EMAIL_KEY = "QelLoginEmailKey";
    static constexpr const char* LOGIN_PASS_KEY = "QelLoginPASSKey";
    static constexpr const char* AUTO_LOGIN_EMH_KEY = "AutoLoginEMHKey";
    static constexpr const char* AUTO_LOGIN_GMT_KEY = "AutoLoginGMTKey";
    // Ordinary preferences: 1 when the stored e-mail and password sign the member in at start.
    static constexpr const char* IS_LOGIN_KEY = "QelLoginOnStartKey";

    static constexpr const char* MINI_REG = "MiniReg";
    static constexpr const char* MINI_REG_PLUS = "MiniRegPlus";
    static constexpr const char* FULL_REG = "FullReg";
};

}  // namespace Obrin::QELWorld
