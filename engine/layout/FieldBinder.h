#pragma once
// Binds a component's element fields to nodes of its template by name.
#include <functional>
#include <map>
#include <string>

#include "engine/core/GameObject.h"

namespace Engine {

class FieldBinder {
public:
    // Resolves a node path relative to the component's node; nullptr when missing.
    using Resolver = std::function<GameObject*(const std::string& pPath)>;

    FieldBinder(std::map<std::string, std::string> pPaths, Resolver pResolver, std::string pWhere)
        : _paths(std::move(pPaths)), _resolver(std::move(pResolver)), _where(std::move(pWhere)) {}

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

    // Fields named in the template that no component declared.
    std::string UnknownFields() const {
        std::string out;
        for (auto& [field, path] : _paths)
            if (!_seen.count(field)) out += (out.empty() ? "" : ", ") + field;
        return out;
    }
    bool Failed() const { return !_error.empty(); }
    const std::string& Error() const { return _error; }

private:
    GameObject* Lookup(const std::string& pField) {
        _seen[pField] = true;
        auto it = _paths.find(pField);
        if (it == _paths.end()) return nullptr;  // optional field, not set in this template
        GameObject* node = _resolver(it->second);
        if (!node) Fail("field '" + pField + "' of " + _where + ": no node at path '" + it->second + "'");
        return node;
    }
    void Fail(const std::string& pMessage) {
        if (_error.empty()) _error = pMessage;
    }

    std::map<std::string, std::string> _paths;
    std::map<std::string, bool> _seen;
    Resolver _resolver;
    std::string _where;
    std::string _error;
};

}  // namespace Engine
