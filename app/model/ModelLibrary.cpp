/*
 * Builds the shared record objects from named token fields. ModelLibrary() returns a library entry
 * whose callback registers one builder per class name; a builder makes a fresh object, fills it
 * from the fields given and leaves defaults for the rest. Problems are noted with Fail on the
 * TokenFields being read, so reading goes on after a bad field. Most builders then ask Ok() once,
 * after their last field, and return null if it is false.
 */
#include "app/model/ModelLibrary.h"

#include <cmath>

#include "app/frame/TokenClasses.h"
#include "app/model/GameInfoTokenBody.h"
#include "app/model/PersistentHUDUrlToken.h"
#include "app/model/PopupChestUnlockToken.h"
#include "app/model/WorldProgressData.h"

namespace Obrin::QELWorld {
namespace {

using F = TokenFields;

// A whole number field; a fraction is an error that names it.
std::optional<int> WholeNumber(F& pFields, std::string_view pName) {
    std::optional<double> value = pFields.Number(pName);
    if (!value) return std::nullopt;
    // The limit keeps the cast below within int's range, which ends at 2147483647. So 7.0 passes,
    // 7.5 fails the floor test and 3e9 fails the limit; NaN fails too, as it never equals itself.
    if (std::floor(*value) != *value || std::fabs(*value) > 2e9) {
        pFields.Fail(pFields.ClassName() + ": '" + std::string(pName) + "' expects a whole number");
        return std::nullopt;
    }
    return static_cast<int>(*value);
}

// An action written as the text of its JSON record ("{\"id\":7,\"status\":2}").
std::optional<QelAction> Action(F& pFields, std::string_view pName) {
    std::optional<std::string> text = pFields.Text(pName);
    // An absent field gives an empty result without a failure noted here; only text that does not
    // parse is reported.
    if (!text) return std::nullopt;
    QelAction action;
    std::string error;
    if (!action.FromJson(*text, ReadMode::Lenient, &error)) {
        pFields.Fail(pFields.ClassName() + ": '" + std::string(pName) + "' is no action record: " + error);
        return std::nullopt;
    }
    return action;
}

// A nested body that must be a progress snapshot.
std::shared_ptr<WorldProgressData> Progress(F& pFields, std::string_view pName) {
    std::optional<Mvc::Body> body = pFields.Body(pName);
    if (!body) return nullptr;
    auto data = body->As<WorldProgressData>();
    // A body of another type yields null and a noted failure, while an absent body yields null
    // alone. The record can therefore be built with no ProgressData.
    if (!data) pFields.Fail(pFields.ClassName() + ": '" + std::string(pName) + "' expects a WorldProgressData");
    return data;
}

std::shared_ptr<Mvc::Object> BuildPersistentHUDUrlToken(F& pFields) {
    auto token = std::make_shared<PersistentHUDUrlToken>();
    if (auto value = pFields.Text("FactsUrl")) token->FactsUrl = *value;
    if (auto value = pFields.Text("RulesUrl")) token->RulesUrl = *value;
    return token;
}

std::shared_ptr<Mvc::Object> BuildWorldProgressData(F& pFields) {
    auto data = std::make_shared<WorldProgressData>();
    // Both setters write only when a value was read, so the class's own defaults survive: without
    // "TokensEarned" the field stays -1, which means no game played yet, and not 0.
    auto setInt = [&](const char* pName, int& pField) {
        if (auto value = WholeNumber(pFields, pName)) pField = *value;
    };
    auto setBool = [&](const char* pName, bool& pField) {
        if (auto value = pFields.Bool(pName)) pField = *value;
    };
    setInt("WorldIndex", data->WorldIndex);
    setInt("NodeIndex", data->NodeIndex);
    setInt("CompletionLevel", data->CompletionLevel);
    setInt("SweepstakeId", data->SweepstakeId);
    setInt("TokensEarned", data->TokensEarned);
    setBool("IsTreasure", data->IsTreasure);
    setBool("WorldComplete", data->WorldComplete);
    setBool("WorldMaxedOut", data->WorldMaxedOut);
    setBool("EntrySubmitted", data->EntrySubmitted);
    // The per-node lists, GameData and AdsData are not read from fields and keep their empty
    // defaults.
    data->NodeData = Action(pFields, "NodeData");
    data->SweepData = Action(pFields, "SweepData");
    return pFields.Ok() ? data : nullptr;
}

std::shared_ptr<Mvc::Object> BuildGameInfoTokenBody(F& pFields) {
    auto body = std::make_shared<GameInfoTokenBody>();
    body->ProgressData = Progress(pFields, "ProgressData");
    body->AlreadyIncremented = pFields.Bool("AlreadyIncremented").value_or(false);
    // The callback comes from the surrounding context, since it is not a field. SSR is left empty
    // here.
    body->SweepsCallback = pFields.Context().popupResponse;
    return pFields.Ok() ? body : nullptr;
}

std::shared_ptr<Mvc::Object> BuildPopupGameInfoToken(F& pFields) {
    auto token = std::make_shared<PopupGameInfoToken>();
    token->ProgressData = Progress(pFields, "ProgressData");
    token->FinalView = pFields.ViewNameField("FinalView").value_or(ViewName::NONE);
    token->LoadGame = pFields.Bool("LoadGame").value_or(false);
    return pFields.Ok() ? token : nullptr;
}

std::shared_ptr<Mvc::Object> BuildPopupChestUnlockToken(F& pFields) {
    auto token = std::make_shared<PopupChestUnlockToken>(pFields.Context().popupResponse);
    // The constructor has already set the popup's name, so the field is optional and accepted only
    // if it agrees.
    if (auto name = pFields.PopupNameField("popupName"); name && *name != PopupName::PopupChestUnlock)
        pFields.Fail("PopupChestUnlockToken: 'popupName' is always PopupChestUnlock");
    token->SweepAction = Action(pFields, "SweepAction");
    token->TokenAction = Action(pFields, "TokenAction");
    token->World = WholeNumber(pFields, "World").value_or(0);
    token->Tokens = WholeNumber(pFields, "Tokens").value_or(0);
    token->Entries = WholeNumber(pFields, "Entries").value_or(0);
    // Runs before Ok() is asked, so that a failure noted while reading the common popup fields
    // also rejects the token.
    pFields.ApplyPopupTokenFields(*token);
    return pFields.Ok() ? token : nullptr;
}

}  // namespace

AppLibrary ModelLibrary() {
    AppLibrary library;
    library.name = "model";
    // Nothing is registered until this callback is run. The names are the same strings the classes
    // return from TypeName().
    library.registerTokenClasses = [] {
        TokenClasses::Register("WorldProgressData", BuildWorldProgressData);
        TokenClasses::Register("GameInfoTokenBody", BuildGameInfoTokenBody);
        TokenClasses::Register("PopupGameInfoToken", BuildPopupGameInfoToken);
        TokenClasses::Register("PopupChestUnlockToken", BuildPopupChestUnlockToken);
        TokenClasses::Register("PersistentHUDUrlToken", BuildPersistentHUDUrlToken);
    };
    return library;
}

}  // namespace Obrin::QELWorld
