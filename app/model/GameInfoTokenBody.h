#pragma once
// The destination dialog's request body, and the answer it sets as the response body.
#include <memory>
#include <optional>

#include "app/frame/FrameworkEnums.h"
#include "app/frame/PopupToken.h"
#include "app/messages/GameMessages.h"
#include "app/model/WorldProgressData.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

class GameInfoTokenBody : public Mvc::Object {
public:
    std::string TypeName() const override { return "GameInfoTokenBody"; }

    std::shared_ptr<WorldProgressData> ProgressData;  // the dialog writes into it
    std::optional<SubmitScoreResponse> SSR;          // the score submission's answer, or none
    PopupToken::OnResponse SweepsCallback;           // handed on to the sweeps entry flow
    bool AlreadyIncremented = false;                 // the game's completion is already in ProgressData
};

class PopupGameInfoToken : public Mvc::Object {
public:
    std::string TypeName() const override { return "PopupGameInfoToken"; }

    std::shared_ptr<WorldProgressData> ProgressData;
    ViewName FinalView = ViewName::NONE;  // WorldMap, TokenToss or NONE
    bool LoadGame = false;
};

}  // namespace Obrin::QELWorld
