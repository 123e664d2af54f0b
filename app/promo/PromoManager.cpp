#include "app/promo/PromoManager.h"

#include <cctype>

#include "app/frame/RDebug.h"
#include "engine/core/SoleInstance.h"

namespace Obrin::QELWorld {

namespace {

Engine::SoleInstance<PromoManager> gInstance;

bool IsHex(char pChar) {
    return std::isxdigit(static_cast<unsigned char>(pChar)) != 0;
}

}  // namespace

PromoManager* PromoManager::Instance() {
    return gInstance.Get();
}

PromoManager* PromoManager::Create() {
    return gInstance.GetOrCreate(OBJECT_NAME);
}

void PromoManager::Awake() {
    if (!gInstance.Claim(this)) return;
    if (!gameObject()->parent()) Engine::DontDestroyOnLoad(gameObject());
}

void PromoManager::OnDestroy() {
    gInstance.Release(this);
}

bool PromoManager::IsEmailHashForm(const std::string& pEMH) {
    if (pEMH.size() != 64) return false;
    for (char c : pEMH)
        if (!IsHex(c)) return false;
    return true;
}

bool PromoManager::IsMemberTokenForm(const std::string& pGMT) {
    // 8-4-4-4-12 hexadecimal digits.
    if (pGMT.size() != 36) return false;
    for (size_t i = 0; i < pGMT.size(); ++i) {
        bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? pGMT[i] != '-' : !IsHex(pGMT[i])) return false;
    }
    return true;
}

bool PromoManager::SetAutoLoginData(const std::string& pEMH, const std::string& pGMT) {
    if (!IsEmailHashForm(pEMH) || !IsMemberTokenForm(pGMT)) {
        // Never the values: they are credentials.
        RDebug::LogWarning(
            "[PromoManager] launch-link sign-in data ignored: not of the form of a member's identifiers");
        return false;
    }
    EMH = pEMH;
    GMT = pGMT;
    AutoLoginDataAvailable = true;
    return true;
}

}  // namespace Obrin::QELWorld
