#pragma once
// Promotions from launch links. So far only the piece the splash reads: the member's EMH and GMT
// taken from a link, waiting for the automatic sign-in.
#include <string>

#include "engine/core/GameObject.h"

namespace Obrin::QELWorld {

class PromoManager : public Engine::Component {
public:
    static constexpr const char* OBJECT_NAME = "PromoManager";

    // The one instance, or nullptr when none exists.
    static PromoManager* Instance();
    static PromoManager* Create();

    // Sign-in data from a link: accepted only when GMT has the form of a UUID and EMH of 64
    // hexadecimal digits (the service checks that the two belong together).
    bool SetAutoLoginData(const std::string& pEMH, const std::string& pGMT);
    static bool IsEmailHashForm(const std::string& pEMH);
    static bool IsMemberTokenForm(const std::string& pGMT);

    bool AutoLoginDataAvailable = false;
    std::string EMH;
    std::string GMT;

protected:
    void Awake() override;
    void OnDestroy() override;
};

}  // namespace Obrin::QELWorld
