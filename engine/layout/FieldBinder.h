#pragma once
// Binds a component's element fields to nodes of its template by name. A field holds one node
// path, or for a list field (BindList) a list of paths, kept in order.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

class FieldBinder {
public:
    // Resolves a node path relative to the component's node; nullptr when missing.
    using Resolver = std::function<GameObject*(const std::string& pPath)>;
    using PathLists = std::map<std::string, std::vector<std::string>>;

    FieldBinder(std::map<std::string, std::string> pPaths, Resolver pResolver, std::string pWhere)
        : FieldBinder(std::move(pPaths), {}, std::move(pResolver), std::move(pWhere)) {}
    // pLists: the fields given as lists of paths.
    FieldBinder(std::map<std::string, std::string> pPaths, PathLists pLists, Resolver pResolver, std::string pWhere)
        : _paths(std::move(pPaths)), _lists(std::move(pLists)), _resolver(std::move(pResolver)), _where(std::move(pWhere)) {}

    void Bind(const std::string& pField, Weak<GameObject>& pTarget) {
        GameObject* node = Lookup(pField);
        if (node) pTarget = Weak<GameObject>(node);
    }

    template <class T>
    void Bind(const std::string& pField, Weak<T>& pTarget) {
        GameObject* node = Lookup(pField);
        if (!node) return;
        T* component = node->GetComponent<T>();
        if (!component) {
            Fail("field '" + pField + "' of " + _where + ": node '" + _paths[pField] + "' has no component of the expected kind");
            return;
        }
        pTarget = Weak<T>(component);
    }

    // A list field: every path in order (a single path counts as a list of one). The list is
    // left untouched when the template does not set the field.
    void BindList(const std::string& pField, std::vector<Weak<GameObject>>& pTargets) {
        BindEach(pField, pTargets, [](GameObject* pNode) { return Weak<GameObject>(pNode); });
    }

    template <class T>
    void BindList(const std::string& pField, std::vector<Weak<T>>& pTargets) {
        BindEach(pField, pTargets, [](GameObject* pNode) { return Weak<T>(pNode->GetComponent<T>()); });
    }

    // Fields named in the template that no component declared.
    std::string UnknownFields() const {
        std::string out;
        auto note = [&](const std::string& pField) {
            if (!_seen.count(pField)) out += (out.empty() ? "" : ", ") + pField;
        };
        for (auto& entry : _paths) note(entry.first);
        for (auto& entry : _lists) note(entry.first);
        return out;
    }
    bool Failed() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }

private:
    GameObject* Lookup(const std::string& pField) {
        _seen[pField] = true;
        if (_lists.count(pField)) {
            Fail("field '" + pField + "' of " + _where + " takes one node path, not a list");
            return nullptr;
        }
        auto it = _paths.find(pField);
        if (it == _paths.end()) return nullptr;  // optional field, not set in this template
        GameObject* node = _resolver(it->second);
        if (!node) Fail("field '" + pField + "' of " + _where + ": no node at path '" + it->second + "'");
        return node;
    }

    template <class H, class Make>
    void BindEach(const std::string& pField, std::vector<H>& pTargets, Make pMake) {
        _seen[pField] = true;
        std::vector<std::string> paths;
        if (auto list = _lists.find(pField); list != _lists.end()) paths = list->second;
        else if (auto single = _paths.find(pField); single != _paths.end()) paths = {single->second};
        else return;  // optional field, not set in this template
        std::vector<H> bound;
        for (size_t i = 0; i < paths.size(); ++i) {
            std::string at = "field '" + pField + "' of " + _where + ", index " + std::to_string(i);
            GameObject* node = _resolver(paths[i]);
            if (!node) return Fail(at + ": no node at path '" + paths[i] + "'");
            H handle = pMake(node);
            if (!handle) return Fail(at + ": node '" + paths[i] + "' has no component of the expected kind");
            bound.push_back(handle);
        }
        pTargets = std::move(bound);
    }

    void Fail(const std::string& pMessage) {
        if (_error.empty()) _error = pMessage;
    }

    std::map<std::string, std::string> _paths;
    PathLists _lists;
    std::map<std::string, bool> _seen;
    Resolver _resolver;
    std::string _where;
    std::string _error;
};

}  // namespace Engine
