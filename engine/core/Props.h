#pragma once
// Read-only view of a JSON value (template settings, data assets) that keeps the JSON library
// out of headers. Lookups of missing keys or of the wrong kind return the given default.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"

namespace Engine {

class Props {
public:
    Props();  // an empty object
    static std::optional<Props> Parse(const std::string& pText, std::string* pError = nullptr);

    bool IsObject() const;
    bool IsArray() const;
    bool IsString() const;
    bool IsNumber() const;
    bool IsBool() const;
    bool IsNull() const;
    bool Has(const std::string& pKey) const;
    std::vector<std::string> Keys() const;

    std::string String(const std::string& pKey, const std::string& pDefault = "") const;
    double Number(const std::string& pKey, double pDefault = 0) const;
    int Int(const std::string& pKey, int pDefault = 0) const;
    bool Bool(const std::string& pKey, bool pDefault = false) const;
    Vec2 GetVec2(const std::string& pKey, Vec2 pDefault = {}) const;
    Vec3 GetVec3(const std::string& pKey, Vec3 pDefault = {}) const;
    // "#rrggbb", "#rrggbbaa" or [r, g, b, a] with components 0..1.
    Color GetColor(const std::string& pKey, Color pDefault = {}) const;
    Props Child(const std::string& pKey) const;      // empty object when missing
    std::vector<Props> Array(const std::string& pKey) const;  // empty when missing
    std::vector<Props> Elements() const;             // this value as an array

    // This value itself.
    std::string AsString(const std::string& pDefault = "") const;
    double AsNumber(double pDefault = 0) const;
    bool AsBool(bool pDefault = false) const;
    std::string Dump() const;

    struct Node;

private:
    Props(std::shared_ptr<const Node> pRoot, const void* pValue);
    std::shared_ptr<const Node> _root;  // keeps the parsed document alive
    const void* _value = nullptr;       // the nlohmann::json value inside it
};

// "#rrggbb" / "#rrggbbaa" to a colour; nullopt when malformed.
std::optional<Color> ParseHexColor(const std::string& pText);

}  // namespace Engine
