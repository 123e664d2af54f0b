#pragma once
// The request to open a world's treasure chest: its two actions, the world, and what it awards.
#include <optional>

#include "app/frame/PopupToken.h"
#include "app/messages/GameMessages.h"

namespace Obrin::QELWorld {

class PopupChestUnlockToken : public PopupToken {
public:
    explicit PopupChestUnlockToken(OnResponse pCallback = nullptr)
        : PopupToken(PopupName::PopupChestUnlock, std::move(pCallback)) {}

    std::string TypeName() const override { return "PopupChestUnlockToken"; }

    std::optional<QelAction> SweepAction;  // the chest's sweepstakes; its id is the sweepstakes id
    std::optional<QelAction> TokenAction;  // the chest's token game; its id is the game id
    int World = 0;                         // zero-based
    int Tokens = 0;
    int Entries = 0;
};

}  // namespace Obrin::QELWorld
