/*
 * Turns one world's content entry into a playable row of nodes. BuildNodes creates the row,
 * InitializeWithWorldData then gives the nodes their actions, and StartUnlocking follows, since
 * the walk reads completion and entry state from the nodes. The walk opens the passed nodes at
 * once and leaves the newest to a delayed call, which ends in FinishUnlock and the NodeUnlocked
 * event. The highest code reached is stored per world, day and member, which decides whether the
 * newest node animates or just goes idle. Nodes and positions are held weakly, so each use checks
 * that they still exist.
 */
#include "app/world/WorldContainer.h"

#include "app/api/AuthDataManager.h"
#include "app/api/KeyHash.h"
#include "app/frame/RDebug.h"
#include "engine/anim/TweenEngine.h"
#include "engine/core/Props.h"
#include "engine/core/WallClock.h"
#include "engine/layout/FieldBinder.h"
#include "engine/layout/Template.h"
#include "engine/store/PlayerPrefs.h"

namespace Obrin::QELWorld {
namespace {

// Empty by default, in which case MemberHash falls back to the signed-in state.
std::function<std::string()>& MemberHashSource() {
    static std::function<std::string()> source;
    return source;
}

}  // namespace

bool WorldContainer::Configure(const Engine::Props& pProps, std::string* pError) {
    // A missing property keeps the value already set, so settings made in code survive a template
    // that omits them.
    _world = pProps.Int("world", _world);
    if (_world < 0) {
        *pError = "'world' is a zero-based index, not " + std::to_string(_world);
        return false;
    }
    _nodeTemplate = pProps.String("nodeTemplate", _nodeTemplate);
    return true;
}

void WorldContainer::DeclareFields(Engine::FieldBinder& pBinder) { pBinder.BindList("_nodePositions", _nodePositions); }

void WorldContainer::OnDestroy() {
    // The delayed call captures this directly, so it must be killed before the container goes
    // away.
    _pendingUnlock.Kill();
    ClearNodes();
}

void WorldContainer::SetNodePositions(std::vector<Engine::GameObject*> pPositions) {
    _nodePositions.clear();
    for (Engine::GameObject* position : pPositions) _nodePositions.emplace_back(position);
}

void WorldContainer::BuildNodes() {
    ClearNodes();
    const int count = static_cast<int>(_nodePositions.size());
    for (int i = 0; i < count; ++i) {
        // A missing position stops the whole build instead of being skipped, leaving the nodes
        // built so far. Any later position would otherwise get an index that no longer matches its
        // destination.
        Engine::GameObject* position = _nodePositions[i].Get();
        if (!position) {
            RDebug::LogError("world " + std::to_string(_world) + ": node position " + std::to_string(i) + " is gone");
            return;
        }
        std::string error;
        Engine::GameObject* object = Engine::Template::Instantiate(_nodeTemplate, position, &error);
        DestinationNode* node = object ? object->GetComponent<DestinationNode>() : nullptr;
        if (!node) {
            RDebug::LogError(object ? "template '" + _nodeTemplate + "' has no DestinationNode at its root" : error);
            // The template did load but lacks the component, so the instance is destroyed rather
            // than left under the position.
            if (object) Engine::Destroy(object);
            return;  // a row with a gap would put the chest in the wrong place
        }
        // The chest is decided purely by place: the last position gets it, so a world with a
        // single position has a chest and no destinations.
        node->SetIsTreasureChest(i == count - 1, _world);
        Engine::Weak<WorldContainer> self(this);
        node->NodeSelected().AddListener([self](DestinationNode* pNode) {
            if (auto* world = self.Get()) world->_worldNodeSelected.Invoke(pNode);
        });
        node->SetWorld(this);
        _nodes.emplace_back(node);
        // Each position moves to the front of its siblings in turn, so three of them end up as 2,
        // 1, 0. Later siblings draw on top, which puts node 0 above the others.
        position->SetAsFirstSibling();
    }
}

void WorldContainer::ClearNodes() {
    for (auto& node : _nodes)
        if (auto* alive = node.Get()) Engine::Destroy(alive->gameObject());
    _nodes.clear();
}

void WorldContainer::InitializeWithWorldData(const std::vector<QelContent>& pContent) {
    // Done before the search, so a load that lacks this world's entry doesn't leave old actions on
    // the nodes.
    for (auto& node : _nodes)
        if (auto* alive = node.Get()) alive->ClearActions();
    _content.reset();
    // The content order counts from one: the world with index 2 takes the first "world" entry with
    // order 3.
    for (const QelContent& content : pContent)
        if (content.type == "world" && content.order == _world + 1) {
            _content = content;
            break;
        }
    if (!_content) {
        RDebug::LogErrorFormat("There is no world id {0}", nullptr, nullptr, {std::to_string(_world + 1)});
        return;
    }
    const int count = GetNodeCount();
    // The empty check also protects the chest branch below, where back() on an empty list is
    // undefined.
    if (count == 0 || !_content->actions) return;
    for (const QelAction& action : *_content->actions) {
        if (action.type == "chest") {
            // Chest actions go to the last node whatever destination they name, which is why they
            // are handled before the range check.
            DestinationNode* chest = _nodes.back().Get();
            if (chest && (action.game_class == "sweepstake" || action.game_class == "sbg")) chest->SetChestData(action);
            continue;
        }
        // An "sbg" game counts only when its game field is 1, while a "sweepstake" game always
        // does. Other types except "ad" are skipped without a log entry.
        bool game = action.type == "game" &&
                    (action.game_class == "sweepstake" || (action.game_class == "sbg" && action.game == 1));
        if (!game && action.type != "ad") continue;
        // The service names a destination the world does not have: a data fault, not a node.
        if (action.destination < 1 || action.destination > count) {
            RDebug::LogError("world " + std::to_string(_world + 1) + ": action " + std::to_string(action.id) +
                               " names destination " + std::to_string(action.destination) + " of " +
                               std::to_string(count) + "; ignored");
            continue;
        }
        // Destinations count from one, so destination 1 is node 0. The range check above keeps
        // this index valid.
        DestinationNode* node = _nodes[action.destination - 1].Get();
        if (!node) continue;
        if (action.type == "ad") node->SetAdData(action);
        else if (action.game_class == "sweepstake") node->SetSweepsData(action);
        else node->SetGameData(action);
    }
}

bool WorldContainer::StartUnlocking() {
    // Locking everything first matters because the walk only unlocks: a node it no longer reaches
    // would otherwise stay open.
    for (auto it = _nodes.rbegin(); it != _nodes.rend(); ++it)
        if (auto* node = it->Get()) node->SetLocked(true);
    return UnlockNodes();
}

std::string WorldContainer::UnlockKey(int pWorldIndex, int64_t pDay, const std::string& pMemberHash) {
    // The date is part of the key, so a new map day finds no stored code and the newest node
    // animates again. The member part keeps players on one device apart.
    return std::string(UNLOCKED_NODE_KEY) + std::to_string(pWorldIndex) + Engine::WallClock::MonthDayYear(pDay) +
           pMemberHash;
}

int64_t WorldContainer::Today() { return Engine::WallClock::DayNumber(Engine::WallClock::UtcNow(), DAY_OFFSET_MINUTES); }

void WorldContainer::SetMemberHashSource(std::function<std::string()> pSource) { MemberHashSource() = std::move(pSource); }

std::string WorldContainer::MemberHash() {
    // A source that was set replaces the signed-in state completely, even when it returns an empty
    // text.
    if (MemberHashSource()) return MemberHashSource()();
    // A hash of the e-mail hash: the preference file holds no member identifier.
    AuthDataManager* auth = AuthDataManager::Existing();
    return auth && !auth->EMH().empty() ? Sha256Hex(auth->EMH()) : std::string();
}

bool WorldContainer::UnlockNodes() {
    const std::string member = MemberHash();
    const int64_t today = Today();
    const std::string key = UnlockKey(_world, today, member);
    // Starts at 1 so that today's key survives. Only keys of this world and the current member are
    // deleted.
    for (int daysAgo = 1; daysAgo <= KEY_DAYS_KEPT; ++daysAgo) {
        std::string old = UnlockKey(_world, today - daysAgo, member);
        if (Engine::PlayerPrefs::HasKey(old)) Engine::PlayerPrefs::DeleteKey(old);
    }
    // No code yet today reads as below every code: the first node of the first world (code 0)
    // animates too.
    int code = Engine::PlayerPrefs::HasKey(key) ? Engine::PlayerPrefs::GetInt(key, 0) : -1;

    bool allEntered = true;
    bool result = true;
    DestinationNode* newUnlockedNode = nullptr;
    bool showAnimation = false;
    for (int i = 0; i < GetNodeCount(); ++i) {
        DestinationNode* node = _nodes[i].Get();
        if (!node) break;
        // The chest is the last node, so skipping it here ends the walk with the last destination
        // still as the newest node.
        if (node->IsTreasureChest() && !allEntered) {
            result = false;
            continue;
        }
        bool entered = node->IsEntrySubmitted();
        // Each node is unlocked only when the walk moves past it, so the last one reached stays
        // for the delayed unlock. If nodes 0 and 1 have a level above 0 and node 2 has none, 0 and
        // 1 open now and 2 follows after UNLOCK_DELAY.
        if (newUnlockedNode) newUnlockedNode->SetLocked(false);
        newUnlockedNode = node;
        // The code is the world times 100 plus the node index, so node 2 of world 1 is 102. With
        // 101 stored it animates and 102 becomes the new code; with 102 stored it doesn't. The
        // spacing holds for up to 100 nodes in a world.
        if (_world * 100 + i > code) {
            showAnimation = true;
            code = _world * 100 + i;
        }
        allEntered = allEntered && entered;
        // The first node without a level ends the walk, after it has been made the newest.
        if (node->IsComplete() == 0) break;
    }

    // A walk before this one whose unlock is still to come: this walk takes its place, and keeps
    // its animation when it ends on the same node (that walk already stored the code).
    if (_pendingUnlock.IsActive()) {
        _pendingUnlock.Kill();
        if (_pendingAnimation && _pendingNode.Get() == newUnlockedNode) showAnimation = true;
    }
    _pendingNode = Engine::Weak<DestinationNode>(newUnlockedNode);
    _pendingAnimation = showAnimation;
    Engine::Weak<DestinationNode> target(newUnlockedNode);
    _pendingUnlock = Engine::TweenEngine::Default()
                         .DelayedCall(UNLOCK_DELAY, [this, target, showAnimation] { FinishUnlock(target, showAnimation); })
                         .SetId(DestinationNode::NODE_UNLOCK_TWEEN)
                         .SetTarget(this);

    // Stored right away, before the animation has played. A second walk within the delay therefore
    // finds the code already there and depends on _pendingAnimation to still animate.
    Engine::PlayerPrefs::SetInt(key, code);
    return result;
}

void WorldContainer::FinishUnlock(Engine::Weak<DestinationNode> pNode, bool pShowAnimation) {
    // The pending state is cleared before the node and the listeners are called, so it no longer
    // describes this unlock when they run.
    _pendingAnimation = false;
    _pendingNode.Reset();
    DestinationNode* node = pNode.Get();
    if (node) {
        if (pShowAnimation) node->UnlockNode();
        else node->SetToIdle();
    }
    // Raised even when the walk found no node or the node has been destroyed since, so listeners
    // must accept nullptr.
    _nodeUnlocked.Invoke(node);
}

std::shared_ptr<WorldProgressData> WorldContainer::GetProgressData(const DestinationNode* pNode) const {
    auto data = std::make_shared<WorldProgressData>();
    const int count = GetNodeCount();
    // -1 marks what isn't known. NodeIndex keeps it when no node is given, or when the given node
    // belongs to another world.
    data->TokensEarned = -1;
    data->NodeIndex = -1;
    data->WorldIndex = -1;
    data->IsComplete.assign(count, false);
    data->IsCleared.assign(count, false);
    data->IsChecked.assign(count, false);
    bool complete = true;
    bool maxedOut = true;
    for (int i = 0; i < count; ++i) {
        const DestinationNode* node = _nodes[i].Get();
        // A destroyed node counts as level 0 without an entry, so it keeps the world from being
        // complete.
        int level = node ? node->IsComplete() : 0;
        bool entered = node && node->IsEntrySubmitted();
        data->IsComplete[i] = level > 0;
        data->IsCleared[i] = level == DestinationNode::MAX_LEVEL;
        data->IsChecked[i] = entered;
        // The chest is included here, so WorldComplete asks for more than the WorldCompletion
        // flags, which leave the last node out.
        complete = complete && level > 0 && entered;
        maxedOut = maxedOut && level >= DestinationNode::MAX_LEVEL && entered;
    }
    // A world without nodes has nothing done.
    data->WorldComplete = count > 0 && complete;
    data->WorldMaxedOut = count > 0 && maxedOut;
    data->WorldIndex = _world;
    if (pNode) {
        data->NodeIndex = IndexOf(pNode);
        data->IsTreasure = pNode->IsTreasureChest();
        data->EntrySubmitted = pNode->IsEntrySubmitted();
        data->CompletionLevel = pNode->GetCompletionLevel();
        data->NodeData = pNode->GetLevel();
        data->AdsData = pNode->GetSweepAdData();
        data->SweepData = pNode->GetSweepData();
    }
    return data;
}

// Searches backwards for an open destination below MAX_LEVEL. If destinations 0 to 2 are open and
// only 2 is at MAX_LEVEL, the answer is 1. A node still waiting for its delayed unlock is locked
// and is passed over.
DestinationNode* WorldContainer::GetNewestNode() const {
    for (auto it = _nodes.rbegin(); it != _nodes.rend(); ++it) {
        DestinationNode* node = it->Get();
        if (node && !node->IsTreasureChest() && !node->Locked() && node->IsComplete() < DestinationNode::MAX_LEVEL)
            return node;
    }
    return nullptr;
}

DestinationNode* WorldContainer::GetNode(int pIndex) const {
    if (pIndex < 0 || pIndex >= GetNodeCount()) return nullptr;
    return _nodes[pIndex].Get();
}

int WorldContainer::IndexOf(const DestinationNode* pNode) const {
    // The null test is needed because a destroyed node also reads as nullptr and would otherwise
    // match a null pNode.
    for (int i = 0; i < GetNodeCount(); ++i)
        if (pNode && _nodes[i].Get() == pNode) return i;
    return -1;
}

}  // namespace Obrin::QELWorld
