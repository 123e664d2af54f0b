/*
 * Turns JSON node trees into live objects in two passes. Build creates the objects, configures and
 * attaches their components and queues a PendingBind for each. BindAll resolves field paths only
 * once the whole tree stands, so a field may name a node built later. The root joins its parent or
 * the world last; if either pass fails, the tree is dropped and the caller gets nullptr. Loaded
 * templates stay cached until ClearCache.
 */
#include "engine/layout/Template.h"

#include <map>
#include <vector>

#include "engine/core/Resources.h"
#include "engine/core/World.h"
#include "engine/layout/ComponentRegistry.h"
#include "engine/layout/FieldBinder.h"

namespace Engine {
namespace {

// Depth grows with each child level as well as each nested template. The root is at 0, so depth 16
// still builds and 17 fails, which also stops a template that includes itself.
constexpr int MAX_NESTING = 16;

std::map<std::string, Props>& Cache() {
    static std::map<std::string, Props> cache;
    return cache;
}

const Props* LoadTemplate(const std::string& pPath, std::string* pError) {
    auto& cache = Cache();
    auto it = cache.find(pPath);
    if (it != cache.end()) return &it->second;
    std::string error;
    auto props = Resources::LoadProps(pPath, &error);
    if (!props) {
        if (pError) *pError = "template '" + pPath + "': " + error;
        return nullptr;
    }
    if (!props->IsObject()) {
        if (pError) *pError = "template '" + pPath + "': the root must be a JSON object";
        return nullptr;
    }
    // Map entries don't move when others are added, so the pointer stays valid until ClearCache.
    // Failed loads are not cached and are tried again on the next call.
    return &cache.emplace(pPath, *props).first->second;
}

// The pointers refer into the tree being built, so that tree must outlive BindAll.
struct PendingBind {
    Component* component;
    GameObject* node;
    std::map<std::string, std::string> paths;
    FieldBinder::PathLists lists;
    std::string where;
};

void ApplyRect(const Props& pRect, RectTransform& pOut) {
    // Stretch goes first so that explicit keys can override it. The current values serve as
    // defaults below, so a rect on a nested template changes just the keys it names.
    if (pRect.Bool("stretch", false)) pOut.Stretch();
    pOut.anchorMin = pRect.GetVec2("anchorMin", pOut.anchorMin);
    pOut.anchorMax = pRect.GetVec2("anchorMax", pOut.anchorMax);
    pOut.pivot = pRect.GetVec2("pivot", pOut.pivot);
    pOut.anchoredPosition = pRect.GetVec3("pos", pOut.anchoredPosition);
    pOut.sizeDelta = pRect.GetVec2("size", pOut.sizeDelta);
    pOut.localScale = pRect.GetVec3("scale", pOut.localScale);
    pOut.rotation = static_cast<float>(pRect.Number("rotation", pOut.rotation));
}

class Builder {
public:
    explicit Builder(std::string* pError) : _error(pError) {}

    std::unique_ptr<GameObject> Build(const Props& pNode, const std::string& pWhere, int pDepth) {
        if (pDepth > MAX_NESTING) return Fail(pWhere + ": templates nested too deeply");
        if (!pNode.IsObject()) return Fail(pWhere + ": a node must be a JSON object");

        std::unique_ptr<GameObject> object;
        if (pNode.Has("template")) {
            std::string path = pNode.String("template");
            std::string nestedError;
            const Props* nested = LoadTemplate(path, &nestedError);
            if (!nested) return Fail(pWhere + ": " + nestedError);
            // The nested template's root becomes this node itself, with no wrapper around it. This
            // node's name, active flag and rect then override it, and its components and children
            // are added to those already there.
            object = Build(*nested, pWhere + " -> " + path, pDepth + 1);
            if (!object) return nullptr;
        } else {
            object = std::make_unique<GameObject>(pNode.String("name", "GameObject"));
        }
        if (pNode.Has("name")) object->SetName(pNode.String("name"));
        std::string where = pWhere + "/" + object->name();
        if (pNode.Has("active")) object->SetActive(pNode.Bool("active", true));
        if (pNode.Has("rect")) {
            Props rect = pNode.Child("rect");
            if (!rect.IsObject()) return Fail(where + ": 'rect' must be an object");
            ApplyRect(rect, object->rect());
        }

        for (const Props& spec : pNode.Array("components")) {
            std::string type = spec.String("type");
            if (type.empty()) return Fail(where + ": a component without 'type'");
            auto component = ComponentRegistry::Instance().Create(type);
            if (!component) return Fail(where + ": unknown component type '" + type + "'");
            std::string configureError;
            // Configured before it is attached, so a component with bad settings never reaches the
            // object.
            if (!component->Configure(spec, &configureError))
                return Fail(where + " [" + type + "]: " + configureError);
            Component* raw = object->AttachComponent(std::move(component), type);
            if (spec.Has("fields")) {
                Props fields = spec.Child("fields");
                PendingBind bind{raw, object.get(), {}, {}, where + " [" + type + "]"};
                for (const std::string& key : fields.Keys()) {
                    Props value = fields.Child(key);
                    if (value.IsString()) {
                        bind.paths[key] = value.AsString();
                        continue;
                    }
                    if (!value.IsArray())
                        return Fail(bind.where + ": field '" + key + "' must name a node path or a list of them");
                    // The entry is made even for an empty array, so "[]" counts as set and empties
                    // the target list, while a field left out keeps its default.
                    std::vector<std::string>& list = bind.lists[key];
                    for (const Props& item : value.Elements()) {
                        // Every earlier item was pushed, so the list's size is the index of the
                        // current one.
                        if (!item.IsString())
                            return Fail(bind.where + ": field '" + key + "', index " + std::to_string(list.size()) +
                                        ": must name a node path");
                        list.push_back(item.AsString());
                    }
                }
                _binds.push_back(std::move(bind));
            } else {
                // Queued even without fields, so that DeclareFields runs for every component
                // built.
                _binds.push_back(PendingBind{raw, object.get(), {}, {}, where + " [" + type + "]"});
            }
        }

        for (const Props& child : pNode.Array("children")) {
            auto built = Build(child, where, pDepth + 1);
            if (!built) return nullptr;
            object->AddChild(std::move(built));
        }
        return object;
    }

    bool BindAll() {
        for (auto& bind : _binds) {
            GameObject* node = bind.node;
            FieldBinder binder(
                bind.paths, bind.lists,
                [node](const std::string& pPath) -> GameObject* {
                    // An empty path or "." means the component's own node; other paths are
                    // searched from there.
                    if (pPath.empty() || pPath == ".") return node;
                    return node->Find(pPath);
                },
                bind.where);
            bind.component->DeclareFields(binder);
            if (binder.Failed()) {
                if (_error) *_error = binder.Error();
                return false;
            }
            // Asked only after DeclareFields, because the binder counts a field as known once the
            // component has tried to bind it. A misspelt field name thus fails the whole build.
            std::string unknown = binder.UnknownFields();
            if (!unknown.empty()) {
                if (_error) *_error = bind.where + ": unknown field(s) " + unknown;
                return false;
            }
        }
        return true;
    }

private:
    std::unique_ptr<GameObject> Fail(const std::string& pMessage) {
        // The first message wins, so the original cause is kept.
        if (_error && _error->empty()) *_error = pMessage;
        return nullptr;
    }
    std::string* _error;
    std::vector<PendingBind> _binds;
};

}  // namespace

GameObject* Template::InstantiateProps(const Props& pNode, GameObject* pParent, const std::string& pWhere,
                                       std::string* pError) {
    // A local string starts empty, so text already in pError can't keep Fail from recording this
    // build's message.
    std::string error;
    Builder builder(&error);
    auto root = builder.Build(pNode, pWhere, 0);
    if (!root || !builder.BindAll()) {
        if (pError) *pError = error.empty() ? pWhere + ": could not build" : error;
        return nullptr;
    }
    // Attached only after binding, so components woken by AddRoot find their fields set.
    if (pParent) return pParent->AddChild(std::move(root));
    return World::Instance().AddRoot(std::move(root));
}

GameObject* Template::Instantiate(const std::string& pPath, GameObject* pParent, std::string* pError) {
    const Props* node = LoadTemplate(pPath, pError);
    if (!node) return nullptr;
    // The path doubles as the prefix of error messages, as in "menu/Root/Button" for the path
    // "menu".
    return InstantiateProps(*node, pParent, pPath, pError);
}

// A cached template counts as existing without a look at the resources.
bool Template::Exists(const std::string& pPath) { return Cache().count(pPath) || Resources::Exists(pPath); }

void Template::ClearCache() { Cache().clear(); }

}  // namespace Engine
