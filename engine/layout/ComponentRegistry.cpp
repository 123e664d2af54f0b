/*
 * Keeps one registry for the process, made on first use, and creates components through the
 * factory stored under a type name; an unknown name gives nullptr.
 */
#include "engine/layout/ComponentRegistry.h"

namespace Engine {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& pTypeName) const {
    auto it = _factories.find(pTypeName);
    if (it == _factories.end()) return nullptr;
    return it->second();
}

std::vector<std::string> ComponentRegistry::TypeNames() const {
    std::vector<std::string> names;
    for (auto& [name, factory] : _factories) names.push_back(name);
    return names;
}

}  // namespace Engine
