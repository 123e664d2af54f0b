#pragma once
// Promotions from launch links. So far the piece the splash reads (the member's EMH and GMT
// taken from a link, waiting for the automatic sign-in) and the bonus sweepstakes content that
// each game-data load hands over.
#include <optional>
#include <string>

#include "app/messages/GameMessages.h"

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

    // The game data's first content block of type "bonus" (the bonus sweepstakes), replaced on
    // every load; none when the load had none.
    void SetBonusPathData(std::optional<QelContent> pData) { _bonusPaths = std::move(pData); }
    const std::optional<QelContent>& BonusPaths() const { return _bonusPaths; }

    bool AutoLoginDataAvailable = false;
    std::string EMH;
    std::string GMT;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::optional<QelContent> _bonusPaths;
};

}  // namespace Obrin::QELWorld
