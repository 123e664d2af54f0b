#pragma once
// Opens popups above the current view when asked, each with a blackout of its own directly behind
// it, keeps only the top popup's blackout visible, and closes popups in two phases: a closing
// popup animates out and is removed once it reports the end of that animation.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "app/popups/IPopup.h"
#include "app/frame/PopupToken.h"
#include "engine/core/GameObject.h"

namespace Engine {
struct KeyEvent;
}

namespace Obrin::QELWorld {

class PopupManagerMediator;

class PopupManager : public Engine::Component {
public:
    using LoadOption = PopupLoadOption;

    static constexpr const char* CLASS_COLOUR = "#3676ff";

    // Popups attached and not yet removed (closing ones included), over every manager.
    static int ActivePopups() { return _activePopups; }
    // The manager of the running app (the last one woken), for the harness and the scripts.
    static PopupManager* Active() { return _active.Get(); }

    virtual void LoadPopup(std::shared_ptr<PopupToken> pToken);
    void ClosePopup(std::shared_ptr<PopupToken> pToken);
    void ClosePopupTop();
    void ClosePopupsAllExceptTop();
    void ClosePopupsAll();
    void RemovePopup(std::shared_ptr<PopupToken> pToken);

    // The attached popups, bottom first (closing ones included).
    std::vector<IPopup*> OpenPopups() const;
    // The topmost popup that is not closing; nullptr when there is none.
    IPopup* TopPopup() const;
    bool IsClosing(const IPopup* pPopup) const;
    // Requests whose popup is not attached yet (their timed attach is pending).
    size_t PendingCount() const { return _pending.size(); }
    size_t PooledPopupCount() const;
    size_t PooledBlackoutCount() const;
    float BlackoutOpacityDefault() const { return _blackoutOpacityDefault; }

    // "pathToTemplates", "blackoutTemplateName", "blackoutOpacityDefault", "debug".
    bool Configure(const Engine::Props& pProps, std::string* pError) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct ActiveEntry {
        Engine::Weak<IPopup> popup;
        bool closing = false;
    };
    struct PendingEntry {
        std::shared_ptr<PopupToken> token;
        Engine::Weak<IPopupBlackout> blackout;
        Engine::Weak<Engine::GameObject> parent;
        std::string timerId;
    };

    IPopupBlackout* AttachBlackout(Engine::GameObject* pParent);
    void AttachPopup(const std::shared_ptr<PopupToken>& pToken);
    IPopup* TakeFromPool(PopupName pName);
    IPopup* InstantiatePopup(PopupName pName, Engine::GameObject* pParent);
    void FadeInBlackout(IPopupBlackout* pBlackout);
    void ReturnBlackout(IPopupBlackout* pBlackout);
    void ClosePopupAt(size_t pIndex);
    // The open popups that are not closing, the bottom one first.
    std::vector<Engine::Weak<IPopup>> OpenPopupsBottomFirst();
    void CloseOpenPopup(IPopup* pPopup);
    void RemovePopupLevel(IPopup* pPopup);
    bool CancelPending(const std::shared_ptr<PopupToken>& pToken);
    // Index of the nearest popup below pIndex that is not closing, or -1.
    long OpenBelow(size_t pIndex) const;
    long TopOpenIndex() const;
    void Prune();
    bool HandleKey(const Engine::KeyEvent& pEvent);
    void DebugLog(const std::string& pMessage, const char* pFunctionColour) const;

    std::string _pathToTemplates = "UI/Popups/";
    std::string _blackoutTemplateName = "Blackout";
    float _blackoutOpacityDefault = 0.85f;
    bool _debug = false;
    std::shared_ptr<PopupManagerMediator> _mediator;
    std::vector<ActiveEntry> _popupsActive;
    std::vector<Engine::Weak<IPopup>> _popupsPool;
    std::vector<Engine::Weak<IPopupBlackout>> _blackoutsPool;
    std::vector<PendingEntry> _pending;
    std::string _timerId;
    uint64_t _nextRequest = 0;
    int _keyListener = 0;

    static inline int _activePopups = 0;
    static inline Engine::Weak<PopupManager> _active;
};

}  // namespace Obrin::QELWorld
