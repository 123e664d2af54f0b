#pragma once
// The world map's presenter: loads the game data (behind the waiting overlay) and the token
// balance, follows sign-in, sign-out, registration-level changes and the request to go to the
// newest destination, checks the app's version against the game data's, and sends the login
// events and the user attributes.
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app/api/RequestCallbackDelegate.h"
#include "app/messages/GameMessages.h"
#include "app/model/TokenBalanceBody.h"
#include "app/views/ViewMediator.h"
#include "mvc/Object.h"

namespace Obrin::QELWorld {

class ViewWorldMap;

// The body of "LeanPlumAttributes": user attributes by name, in the order they were gathered.
// Dates are ISO 8601 texts.
class UserAttributes : public Mvc::Object {
public:
    using Value = std::variant<std::string, int64_t>;
    std::string TypeName() const override { return "UserAttributes"; }
    std::string ToString() const override;
    void Set(const std::string& pName, Value pValue);
    const Value* Find(const std::string& pName) const;
    std::vector<std::pair<std::string, Value>> Entries;
};

class ViewWorldMapMediator : public ViewMediator {
public:
    ViewWorldMapMediator(std::string pName, ViewWorldMap* pView);

    std::vector<std::string> ListNotificationInterests() const override;
    void HandleNotification(Mvc::Notification& pNotification) override;

    void LoadGameData();
    void LoadTokenBalance();
    void GetSegmentData();
    void SendLoginEvent();
    // Opens the update popup as forced when the app is older than the minimum version, else as
    // recommended (once a run) when it is older than the recommended one.
    void CheckAppVersion(const QelAppData& pData);
    // One part of two versions: 0 equal, 1 current greater (or either not a number), -1 smaller.
    static int CompareVersionCode(const std::string& pCurrent, const std::string& pOther);
    // -1 when pCurrent is older than pOther on the parts both have, 1 when newer, 0 when those agree.
    static int CompareVersions(const std::string& pCurrent, const std::string& pOther);
    // pData: the failed answer (its text is shown), or none (the connection message is shown and
    // closing the popup loads the game data again).
    void GenericErrorPopup(const ApiData& pData);

    void OnGameDataLoaded(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void OnTokenBalanceResponse(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void OnSegmentationResponse(const ApiData& pData, bool pSuccess, const FailureDetailsPtr& pFailureDetails);
    void OnResponse(std::shared_ptr<PopupToken> pToken);

    // Sends an attribution event (by its event name).
    void TrackAttribution(const std::string& pName);

private:
    ViewWorldMap* Map() const;
    void OpenUpdatePopup(const std::string& pVersion, bool pForced);
};

}  // namespace Obrin::QELWorld
