/*
 * Opens popups one above another, with a blackout behind them, and pools what can be used again.
 * LoadPopup attaches the blackout and files a pending entry; a timer then runs AttachPopup, which
 * takes or makes the popup and lists it as active; closing marks the entry, and RemovePopupLevel
 * takes it off. The active list runs from bottom to top. It holds weak handles, because popup code
 * may destroy popups or call back into the manager, so handles are read again after such calls.
 * The methods that open or close popups drop dead entries with Prune first.
 */
#include "app/popups/PopupManager.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "app/frame/RDebug.h"
#include "app/frame/Timing.h"
#include "app/popups/Popup.h"
#include "app/popups/PopupManagerMediator.h"
#include "engine/core/Props.h"
#include "engine/core/Settings.h"
#include "engine/layout/Template.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"

namespace Obrin::QELWorld {
namespace {

// How long a preloaded popup stays out of sight before it goes into the pool.
constexpr float PRELOAD_SECONDS = 0.1f;

std::string LocalTime() {
    std::time_t now = std::time(nullptr);
    char text[64];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", std::localtime(&now));
    return text;
}

// "%g" leaves out trailing zeros, so the log shows 0.5 or 2 instead of 0.500000 or 2.000000.
std::string Seconds(float pSeconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(pSeconds));
    return text;
}

}  // namespace

bool PopupManager::Configure(const Engine::Props& pProps, std::string*) {
    // The current values serve as fallbacks, so a property that is left out changes nothing.
    _pathToTemplates = pProps.String("pathToTemplates", _pathToTemplates);
    _blackoutTemplateName = pProps.String("blackoutTemplateName", _blackoutTemplateName);
    _blackoutOpacityDefault =
        static_cast<float>(pProps.Number("blackoutOpacityDefault", _blackoutOpacityDefault));
    // The application setting comes before the template's property, which is only its fallback.
    _debug = Engine::Settings::Instance().BoolOr("popupManager.debug", pProps.Bool("debug", _debug));
    return true;
}

void PopupManager::Awake() {
    _popupsActive.clear();
    _popupsPool.clear();
    _blackoutsPool.clear();
    // The address keeps the timers of two managers apart, so destroying one does not stop the
    // other's.
    _timerId = "PopupManager_" + std::to_string(reinterpret_cast<uintptr_t>(this));
    _active = Engine::Weak<PopupManager>(this);
    _mediator = Mediator::Create<PopupManagerMediator>(this);
    // The listener captures this, so OnDestroy has to remove it.
    _keyListener = Engine::EventSystem::Instance().AddKeyListener(
        [this](const Engine::KeyEvent& pEvent) { return HandleKey(pEvent); });
}

void PopupManager::OnDestroy() {
    KillById(_timerId);
    // Each request has a timer id of its own, which killing _timerId alone would not cover.
    for (const PendingEntry& entry : _pending) KillById(entry.timerId);
    _pending.clear();
    // The entries still listed were counted when they were attached; they are taken off together,
    // before the list is cleared.
    _activePopups -= static_cast<int>(_popupsActive.size());
    _popupsActive.clear();
    if (_keyListener) Engine::EventSystem::Instance().RemoveKeyListener(_keyListener);
    _keyListener = 0;
    if (_mediator) _mediator->RemoveFromFacade();
    _mediator.reset();
}

void PopupManager::DebugLog(const std::string& pMessage, const char* pFunctionColour) const {
    if (_debug) RDebug::Log(pMessage, CLASS_COLOUR, pFunctionColour);
}

// Runs backwards so that an erase does not move entries still to be visited. Indexes into the
// active list taken before this call may be wrong after it.
void PopupManager::Prune() {
    // Popups destroyed from outside (with their parent or their scene) leave the lists quietly.
    for (size_t i = _popupsActive.size(); i-- > 0;)
        if (!_popupsActive[i].popup) {
            _popupsActive.erase(_popupsActive.begin() + static_cast<long>(i));
            --_activePopups;
        }
    std::erase_if(_popupsPool, [](const Engine::Weak<IPopup>& pPopup) { return !pPopup; });
    std::erase_if(_blackoutsPool, [](const Engine::Weak<IPopupBlackout>& pBlackout) { return !pBlackout; });
}

// ---- opening -------------------------------------------------------------------------------

void PopupManager::LoadPopup(std::shared_ptr<PopupToken> pToken) {
    if (!pToken) {
        RDebug::LogError("Popup Token null", CLASS_COLOUR, RDebug::GRAY);
        return;
    }
    Prune();
    float delay = pToken->DelayBeforeInstantiation();
    DebugLog("(" + FrameworkEnums::Name(pToken->GetPopupName()) + ")" +
                 (delay > 0 ? " - delay: " + Seconds(delay) : "") + " --- current popup list: " +
                 std::to_string(_popupsActive.size()) + " --- time: " + LocalTime(),
             "orange");
    Engine::GameObject* parent = pToken->ParentRectTransform.Get();
    if (!parent) parent = gameObject();
    PendingEntry entry;
    entry.token = pToken;
    // The blackout takes its place now, though the popup comes later from the timer. It may be
    // null when its template fails; the popup then opens without one.
    entry.blackout = Engine::Weak<IPopupBlackout>(AttachBlackout(parent));
    entry.parent = Engine::Weak<Engine::GameObject>(parent);
    entry.timerId = _timerId + "_request_" + std::to_string(++_nextRequest);
    // Filed before the timer starts, because AttachPopup gives up when it finds no pending entry
    // for its token.
    _pending.push_back(entry);
    // Always from a later frame, also without a delay: never inside this call.
    DelayedCall(
        delay, true, entry.timerId, [this, pToken] { AttachPopup(pToken); }, this);
}

IPopupBlackout* PopupManager::AttachBlackout(Engine::GameObject* pParent) {
    IPopupBlackout* blackout = nullptr;
    // Handles whose blackout has been destroyed are dropped on the way, until a live one turns up
    // or the pool is empty.
    while (!blackout && !_blackoutsPool.empty()) {
        blackout = _blackoutsPool.back().Get();
        _blackoutsPool.pop_back();
    }
    if (!blackout) {
        std::string path = _pathToTemplates + _blackoutTemplateName;
        std::string error;
        Engine::GameObject* object = Engine::Template::Instantiate(path, pParent, &error);
        blackout = object ? object->GetComponent<IPopupBlackout>() : nullptr;
        if (!blackout) {
            if (object) Engine::Destroy(object);
            RDebug::LogError(
                "() - could not instantiate blackout: " + path + (error.empty() ? "" : " (" + error + ")"),
                CLASS_COLOUR, RDebug::GRAY);
            return nullptr;
        }
    }
    blackout->SetActive(true);
    blackout->SetParent(pParent, false);
    return blackout;
}

// Matches by name alone, the most recently pooled first. The popup leaves the pool here, so the
// caller must list it or pool it again.
IPopup* PopupManager::TakeFromPool(PopupName pName) {
    for (size_t i = _popupsPool.size(); i-- > 0;) {
        IPopup* popup = _popupsPool[i].Get();
        if (popup && popup->Name() == pName) {
            _popupsPool.erase(_popupsPool.begin() + static_cast<long>(i));
            return popup;
        }
    }
    return nullptr;
}

// Returns null after logging when the template fails or has no popup component; in the second case
// the object already made is destroyed.
IPopup* PopupManager::InstantiatePopup(PopupName pName, Engine::GameObject* pParent) {
    std::string path = _pathToTemplates + FrameworkEnums::Name(pName);
    std::string error;
    Engine::GameObject* object = Engine::Template::Instantiate(path, pParent, &error);
    IPopup* popup = object ? object->GetComponent<IPopup>() : nullptr;
    if (!popup) {
        if (object) Engine::Destroy(object);
        RDebug::LogError("() - could not instantiate popup: " + FrameworkEnums::Name(pName), CLASS_COLOUR,
                         RDebug::GRAY);
        if (!error.empty()) RDebug::LogError(error, CLASS_COLOUR, RDebug::GRAY);
    }
    return popup;
}

void PopupManager::AttachPopup(const std::shared_ptr<PopupToken>& pToken) {
    auto pending = std::find_if(_pending.begin(), _pending.end(),
                                [&](const PendingEntry& pEntry) { return pEntry.token == pToken; });
    if (pending == _pending.end()) return;  // cancelled meanwhile
    // Copied because the erase below makes the iterator invalid.
    PendingEntry entry = *pending;
    _pending.erase(pending);
    Prune();
    IPopupBlackout* blackout = entry.blackout.Get();
    Engine::GameObject* parent = entry.parent.Get();
    // The chosen parent may have been destroyed during the delay; the manager's own object then
    // takes its place.
    if (!parent) parent = gameObject();
    PopupName name = pToken->GetPopupName();
    DebugLog("(" + FrameworkEnums::Name(name) + ") - load opt: " + ToString(pToken->LoadOption()) +
                 " --- current popup list: " + std::to_string(_popupsActive.size()) +
                 " --- time: " + LocalTime(),
             RDebug::GRAY);

    IPopup* popup = TakeFromPool(name);
    if (!popup) popup = InstantiatePopup(name, parent);
    if (!popup) {
        // The blackout was attached when the request came in, so it must go back to the pool when
        // no popup follows.
        ReturnBlackout(blackout);
        return;
    }
    Engine::Weak<IPopup> handle(popup);
    // Listed before ExitStasis runs the popup's own code, so that a call from there back into the
    // manager finds the entry. From here on the popup is reached through the handle, since each
    // step may destroy it.
    _popupsActive.push_back({handle, false});
    ++_activePopups;
    popup->SetParent(parent, false);  // after its blackout, so in front of it
    popup->ExitStasis(pToken, blackout);
    if (IPopup* p = handle.Get()) p->SetActive(true);

    if (pToken->LoadOption() == LoadOption::PreloadOnly) {
        if (IPopup* p = handle.Get()) p->PrepForPreload();
        if (blackout) blackout->PrepForPreload();
        Engine::Weak<IPopupBlackout> blackoutHandle(blackout);
        // Uses the manager's common timer id, so OnDestroy stops any preload still waiting.
        // RemovePopupLevel then pools the popup, because its load option is not LoadAndShow.
        DelayedCall(
            PRELOAD_SECONDS, true, _timerId,
            [this, handle, blackoutHandle] {
                IPopup* p = handle.Get();
                if (!p) return;
                p->PostPreload();
                if (IPopupBlackout* b = blackoutHandle.Get()) b->PostPreload();
                RemovePopupLevel(p);
            },
            this);
    } else {
        if (blackout) FadeInBlackout(blackout);
        if (IPopup* p = handle.Get()) p->AnimateIn();
    }
    // Sent for preloaded popups as well as for shown ones.
    if (_mediator) _mediator->NotifyPopupAdded(pToken);
}

// Keeps one layer dark at a time: with three popups open, the newest blackout goes to the default
// opacity and the two below fade to 0, so the darkness does not add up. With a null argument the
// others still fade out.
void PopupManager::FadeInBlackout(IPopupBlackout* pBlackout) {
    for (size_t i = _popupsActive.size(); i-- > 0;) {
        IPopup* popup = _popupsActive[i].popup.Get();
        IPopupBlackout* blackout = popup ? popup->Blackout() : nullptr;
        // A blackout on its way to removal already has its fade to 0 running and is left alone.
        if (!blackout || blackout == pBlackout || blackout->IsFadingOutForRemoval()) continue;
        blackout->Fade(0, 0, nullptr);
    }
    if (pBlackout) pBlackout->Fade(_blackoutOpacityDefault, 0, nullptr);
}

// ---- closing -------------------------------------------------------------------------------

long PopupManager::OpenBelow(size_t pIndex) const {
    // Looks strictly below pIndex. With entry 0 open, 1 closing and 2 open, OpenBelow(2) gives 0
    // and OpenBelow(0) gives -1.
    for (size_t i = pIndex; i-- > 0;)
        if (!_popupsActive[i].closing && _popupsActive[i].popup) return static_cast<long>(i);
    return -1;
}

long PopupManager::TopOpenIndex() const {
    // One past the end as the start makes the last entry the first candidate.
    return OpenBelow(_popupsActive.size());
}

void PopupManager::ClosePopupAt(size_t pIndex) {
    ActiveEntry& entry = _popupsActive[pIndex];
    IPopup* popup = entry.popup.Get();
    if (!popup || entry.closing) return;
    // Marked before AnimateOut, so a second close of the same popup does nothing and the searches
    // for the top one pass over it.
    entry.closing = true;
    DebugLog("(" + FrameworkEnums::Name(popup->Name()) + ")", RDebug::GRAY);
    if (IPopupBlackout* blackout = popup->Blackout()) {
        blackout->Fade(0, 0, nullptr);
        // FadeInBlackout skips blackouts with this mark; Reset clears it when the blackout goes
        // back to the pool.
        blackout->SetFadingOutForRemoval(true);
    }
    // May report the end at once, removing the popup (and changing the list) before it returns.
    popup->AnimateOut();
}

void PopupManager::ClosePopup(std::shared_ptr<PopupToken> pToken) {
    if (!pToken) return;
    Prune();
    for (size_t i = _popupsActive.size(); i-- > 0;) {
        IPopup* popup = _popupsActive[i].popup.Get();
        if (!popup || popup->Token() != pToken) continue;
        if (_popupsActive[i].closing) return;  // already on its way out
        bool wasTop = TopOpenIndex() == static_cast<long>(i);
        long below = OpenBelow(i);
        // The next popup is kept as a handle, not an index, because ClosePopupAt may shorten the
        // list before it returns.
        Engine::Weak<IPopup> newTop;
        // Only closing the top popup hands the darkness down; when a lower one closes, the top
        // keeps its blackout as it is.
        if (wasTop && below >= 0) newTop = _popupsActive[static_cast<size_t>(below)].popup;
        ClosePopupAt(i);
        if (IPopup* top = newTop.Get()) FadeInBlackout(top->Blackout());
        return;
    }
    // No active popup has this token, so it may still be waiting for its timer.
    CancelPending(pToken);
}

bool PopupManager::CancelPending(const std::shared_ptr<PopupToken>& pToken) {
    auto pending = std::find_if(_pending.begin(), _pending.end(),
                                [&](const PendingEntry& pEntry) { return pEntry.token == pToken; });
    if (pending == _pending.end()) return false;
    // Closed before it was attached: it must not appear later, above everything.
    DebugLog("(" + FrameworkEnums::Name(pToken->GetPopupName()) + ") - cancelled before attaching",
             RDebug::GRAY);
    PendingEntry entry = *pending;
    _pending.erase(pending);
    // Without this the timer would still fire, though AttachPopup would find no entry and return.
    KillById(entry.timerId);
    ReturnBlackout(entry.blackout.Get());
    return true;
}

void PopupManager::ClosePopupTop() {
    Prune();
    long top = TopOpenIndex();
    if (top < 0) return;
    long below = OpenBelow(static_cast<size_t>(top));
    Engine::Weak<IPopup> newTop;
    if (below >= 0) newTop = _popupsActive[static_cast<size_t>(below)].popup;
    ClosePopupAt(static_cast<size_t>(top));
    if (IPopup* p = newTop.Get()) FadeInBlackout(p->Blackout());
}

// A copy in list order, without those already closing. Callers can walk it while closing popups
// changes the active list.
std::vector<Engine::Weak<IPopup>> PopupManager::OpenPopupsBottomFirst() {
    Prune();
    std::vector<Engine::Weak<IPopup>> open;
    for (const ActiveEntry& entry : _popupsActive)
        if (!entry.closing && entry.popup) open.push_back(entry.popup);
    return open;
}

void PopupManager::CloseOpenPopup(IPopup* pPopup) {
    if (!pPopup) return;
    // The index is looked up anew for each popup, since earlier closes may have removed entries
    // and moved the rest.
    for (size_t k = 0; k < _popupsActive.size(); ++k)
        if (_popupsActive[k].popup.Get() == pPopup) {
            ClosePopupAt(k);
            return;
        }
}

void PopupManager::ClosePopupsAllExceptTop() {
    std::vector<Engine::Weak<IPopup>> open = OpenPopupsBottomFirst();
    if (open.empty()) return;
    // Closes from the newest down and stops before index 0: with three open, 2 and 1 close and the
    // bottom one stays, and its blackout fades in.
    for (size_t i = open.size(); i-- > 1;) CloseOpenPopup(open[i].Get());
    if (IPopup* bottom = open.front().Get()) FadeInBlackout(bottom->Blackout());
}

void PopupManager::ClosePopupsAll() {
    std::vector<Engine::Weak<IPopup>> open = OpenPopupsBottomFirst();
    // No blackout is faded in here, since no open popup is meant to remain.
    for (size_t i = open.size(); i-- > 0;) CloseOpenPopup(open[i].Get());
}

// ---- removing ------------------------------------------------------------------------------

void PopupManager::RemovePopup(std::shared_ptr<PopupToken> pToken) {
    if (!pToken) return;
    Prune();
    for (size_t i = _popupsActive.size(); i-- > 0;) {
        IPopup* popup = _popupsActive[i].popup.Get();
        if (!popup || popup->Token() != pToken) continue;
        DebugLog("(" + FrameworkEnums::Name(popup->Name()) + ")", RDebug::GRAY);
        // Takes the popup off at once, without an animation. An unknown token, or one still
        // pending, changes nothing.
        RemovePopupLevel(popup);
        return;
    }
}

void PopupManager::ReturnBlackout(IPopupBlackout* pBlackout) {
    if (!pBlackout) return;
    // Stops a running fade, clears the removal mark and sets the opacity to 0, so the next popup
    // gets a fresh layer.
    pBlackout->Reset();
    pBlackout->SetParent(nullptr, false);
    // A pooled blackout sits at the scene root; switched off, it cannot catch taps there.
    pBlackout->SetActive(false);
    _blackoutsPool.emplace_back(pBlackout);
}

void PopupManager::RemovePopupLevel(IPopup* pPopup) {
    auto entry = std::find_if(_popupsActive.begin(), _popupsActive.end(),
                              [&](const ActiveEntry& pEntry) { return pEntry.popup.Get() == pPopup; });
    if (entry == _popupsActive.end()) return;
    // Token and blackout are read before EnterStasis, which makes the popup forget both.
    std::shared_ptr<PopupToken> token = pPopup->Token();
    ReturnBlackout(pPopup->Blackout());
    // Off the list before EnterStasis, so a nested removal of the same popup finds no entry and
    // returns; the counter and the pool change only once.
    _popupsActive.erase(entry);
    --_activePopups;
    Engine::Weak<IPopup> handle(pPopup);
    pPopup->EnterStasis();
    if (IPopup* p = handle.Get()) {
        p->SetActive(false);
        p->SetParent(nullptr, false);
        // A popup without a token, or loaded with LoadAndShow, is destroyed; with another load
        // option it waits in the pool, switched off and without a parent.
        if (!token || token->LoadOption() == LoadOption::LoadAndShow)
            p->DestroySelf();
        else
            _popupsPool.push_back(handle);
    }
    // Reported last, when list and pool are up to date, so a listener can open the next popup from
    // here. Pending requests do not hold back the "removed all" report.
    if (_mediator) {
        _mediator->NotifyPopupRemoved(token);
        if (_popupsActive.empty()) _mediator->NotifyPopupRemovedAll();
    }
}

// ---- inspection and keys -------------------------------------------------------------------

std::vector<IPopup*> PopupManager::OpenPopups() const {
    // Bottom first, and including popups that are still animating out, unlike TopPopup. The
    // pointers are good only until a popup is next destroyed.
    std::vector<IPopup*> out;
    for (const ActiveEntry& entry : _popupsActive)
        if (IPopup* popup = entry.popup.Get()) out.push_back(popup);
    return out;
}

IPopup* PopupManager::TopPopup() const {
    long top = TopOpenIndex();
    return top < 0 ? nullptr : _popupsActive[static_cast<size_t>(top)].popup.Get();
}

bool PopupManager::IsClosing(const IPopup* pPopup) const {
    for (const ActiveEntry& entry : _popupsActive)
        if (entry.popup.Get() == pPopup) return entry.closing;
    // A popup that is not in the active list, such as a pooled one, counts as not closing.
    return false;
}

size_t PopupManager::PooledPopupCount() const {
    // Counts live handles instead of taking the size, because a const method cannot prune the dead
    // ones.
    return static_cast<size_t>(std::count_if(_popupsPool.begin(), _popupsPool.end(),
                                             [](const Engine::Weak<IPopup>& p) { return bool(p); }));
}

size_t PopupManager::PooledBlackoutCount() const {
    return static_cast<size_t>(std::count_if(_blackoutsPool.begin(), _blackoutsPool.end(),
                                             [](const Engine::Weak<IPopupBlackout>& b) { return bool(b); }));
}

// True means that the key is used up. With no open popup, or a top one that is not a Popup, Escape
// and Enter pass on; a held key is swallowed but presses nothing again.
bool PopupManager::HandleKey(const Engine::KeyEvent& pEvent) {
    if (pEvent.key != Engine::Key::Escape && pEvent.key != Engine::Key::Enter) return false;
    auto* popup = dynamic_cast<Popup*>(TopPopup());
    if (!popup) return false;
    // With a popup up, nothing below it takes these keys, whether or not the popup uses them.
    if (pEvent.repeat) return true;
    // Escape presses the close control and Enter the positive one; a popup may have neither, and
    // the key is used up all the same.
    Engine::Button* control =
        pEvent.key == Engine::Key::Escape ? popup->CloseControl() : popup->PositiveControl();
    if (control && control->gameObject()->activeInHierarchy()) {
        Engine::PointerEventData data;
        control->OnPointerClick(data);  // refuses when the popup's input is off
    }
    return true;
}

}  // namespace Obrin::QELWorld
