/*
 * Maps type names to factories whose components are owned by the caller. A type has to be
 * registered before Create can make it.
 */
#pragma once
// Makes components by the type names that templates use.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

namespace Engine {

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static ComponentRegistry& Instance();

    template <class T>
    void Register(const std::string& pTypeName) {
        // Registering a name again replaces its factory. T must convert to Component and be
        // constructible without arguments.
        _factories[pTypeName] = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    }
    void Register(const std::string& pTypeName, Factory pFactory) { _factories[pTypeName] = std::move(pFactory); }
    bool Has(const std::string& pTypeName) const { return _factories.count(pTypeName) != 0; }
    std::unique_ptr<Component> Create(const std::string& pTypeName) const;
    std::vector<std::string> TypeNames() const;

private:
    std::map<std::string, Factory> _factories;
};

}  // namespace Engine
