#pragma once
// One world of the map: builds its row of destination nodes (the last is the chest) at the
// positions its template gives, hands them the actions of its content entry, runs the daily
// unlock walk and makes the world's progress snapshot.
//
// Template: props "world" (zero-based index) and "nodeTemplate" (the node's template path);
// field "_nodePositions" (list of nodes, in play order: the destinations, then the chest).
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/messages/GameMessages.h"
#include "app/model/WorldProgressData.h"
#include "app/world/DestinationNode.h"
#include "engine/anim/Tween.h"
#include "engine/core/GameObject.h"
#include "engine/ui/UiEvent.h"

namespace Obrin::QELWorld {

class WorldContainer : public Engine::Component {
public:
    using WorldProgressData = QELWorld::WorldProgressData;

    static constexpr const char* UNLOCKED_NODE_KEY = "lastUnlockedNodeKey";
    static constexpr const char* DEFAULT_NODE_TEMPLATE = "UI/Views/DestinationNode";
    // After a walk, the newest node unlocks (or goes idle) this much later.
    static constexpr float UNLOCK_DELAY = 0.45f;
    // The map's day: UTC minus 5 hours.
    static constexpr int DAY_OFFSET_MINUTES = -5 * 60;
    // A walk deletes the keys of this many previous days.
    static constexpr int KEY_DAYS_KEPT = 7;

    // Forwards every node's NodeSelected.
    Engine::UiEvent<DestinationNode*>& WorldNodeSelected() { return _worldNodeSelected; }
    // Raised UNLOCK_DELAY after each walk with the newest unlocked node (nullptr when none).
    Engine::UiEvent<DestinationNode*>& NodeUnlocked() { return _nodeUnlocked; }

    int WorldIndex() const { return _world; }
    void SetWorldIndex(int pIndex) { _world = pIndex; }
    bool Locked() const { return _locked; }
    void SetLocked(bool pLocked) { _locked = pLocked; }
    const std::string& NodeTemplate() const { return _nodeTemplate; }
    void SetNodeTemplate(std::string pPath) { _nodeTemplate = std::move(pPath); }
    // Node positions set in code instead of the template.
    void SetNodePositions(std::vector<Engine::GameObject*> pPositions);

    // Builds one node under each position (earlier nodes drawn above later ones); nodes built
    // before are removed first.
    void BuildNodes();
    void ClearNodes();
    // Hands out the actions of the "world" entry whose order is WorldIndex + 1; without one the
    // nodes keep no actions and "There is no world id {0}" is logged. Actions handed out before
    // are forgotten first.
    void InitializeWithWorldData(const std::vector<QelContent>& pContent);
    // Locks every node, then runs UnlockNodes.
    bool StartUnlocking();
    // The unlock walk: false when the chest stays locked because an entry is missing.
    bool UnlockNodes();
    // The world's snapshot, with the node part filled when pNode is given.
    std::shared_ptr<WorldProgressData> GetProgressData(const DestinationNode* pNode) const;
    // The unlocked destination the player should play next, or nullptr.
    DestinationNode* GetNewestNode() const;
    DestinationNode* GetNode(int pIndex) const;
    int GetNodeCount() const { return static_cast<int>(_nodes.size()); }
    // Position of pNode in the world, -1 when it is none of its nodes.
    int IndexOf(const DestinationNode* pNode) const;

    // The stored key of a world's animated unlock code on a day (days since the epoch, map days).
    static std::string UnlockKey(int pWorldIndex, int64_t pDay, const std::string& pMemberHash);
    // Today in map days.
    static int64_t Today();
    // The member's e-mail hash the keys are made with ("" for a player without one). The default
    // asks the signed-in state; tests put their own.
    static void SetMemberHashSource(std::function<std::string()> pSource);
    static std::string MemberHash();

    bool Configure(const Engine::Props& pProps, std::string* pError) override;
    void DeclareFields(Engine::FieldBinder& pBinder) override;

protected:
    void OnDestroy() override;

private:
    void FinishUnlock(Engine::Weak<DestinationNode> pNode, bool pShowAnimation);

    int _world = 0;
    bool _locked = true;
    std::string _nodeTemplate = DEFAULT_NODE_TEMPLATE;
    std::vector<Engine::Weak<Engine::GameObject>> _nodePositions;
    std::vector<Engine::Weak<DestinationNode>> _nodes;
    std::optional<QelContent> _content;
    Engine::UiEvent<DestinationNode*> _worldNodeSelected;
    Engine::UiEvent<DestinationNode*> _nodeUnlocked;
    // The walk's delayed unlock still to come, so that a later walk takes its place.
    Engine::Tween _pendingUnlock;
    Engine::Weak<DestinationNode> _pendingNode;
    bool _pendingAnimation = false;
};

}  // namespace Obrin::QELWorld
