/*
 * Parses JSON text into one shared document and hands out light views into it. Parse creates the
 * document; Child, Array and Elements return further views that point at values inside it and
 * share its ownership, so a view outlives the Props it came from. The getters check presence and
 * kind before they read, which keeps the library's own errors away from callers. Nothing changes
 * the document after parsing, so the inner pointers stay valid.
 */
#include "engine/core/Props.h"

#include <nlohmann/json.hpp>

namespace Engine {

using json = nlohmann::json;

// Wraps the JSON value so that the header can name the document's type without including the
// library.
struct Props::Node {
    json value;
};

namespace {
// A static object gives default-made views something to point at for the whole run, so _value is
// never null and no document has to be owned.
const json& EmptyObject() {
    static const json empty = json::object();
    return empty;
}
}  // namespace

Props::Props() : _value(&EmptyObject()) {}
// pValue must point into the document pRoot owns, or the view would not keep its own value alive.
Props::Props(std::shared_ptr<const Node> pRoot, const void* pValue) : _root(std::move(pRoot)), _value(pValue) {}

std::optional<Props> Props::Parse(const std::string& pText, std::string* pError) {
    auto node = std::make_shared<Node>();
    try {
        // The library reports malformed text by throwing; the catch turns that into nullopt plus a
        // message.
        node->value = json::parse(pText);
    } catch (const std::exception& e) {
        if (pError) *pError = e.what();
        return std::nullopt;
    }
    // Taken before node is moved from. The address stays good because the move passes on ownership
    // and the Node itself stays where it is on the heap.
    const void* value = &node->value;
    return Props(std::move(node), value);
}

// Casts the untyped pointer from the header back to the JSON value this view stands for.
#define J (*static_cast<const json*>(_value))

bool Props::IsObject() const { return J.is_object(); }
bool Props::IsArray() const { return J.is_array(); }
bool Props::IsString() const { return J.is_string(); }
bool Props::IsNumber() const { return J.is_number(); }
bool Props::IsBool() const { return J.is_boolean(); }
bool Props::IsNull() const { return J.is_null(); }
// The object test lets the keyed getters be called on a view of any kind: an array or a number
// simply has no keys.
bool Props::Has(const std::string& pKey) const { return J.is_object() && J.contains(pKey); }

std::vector<std::string> Props::Keys() const {
    std::vector<std::string> keys;
    if (J.is_object())
        for (auto it = J.begin(); it != J.end(); ++it) keys.push_back(it.key());
    return keys;
}

std::string Props::String(const std::string& pKey, const std::string& pDefault) const {
    // Has must come first, since operator[] on a const object requires the key to exist.
    if (!Has(pKey) || !J[pKey].is_string()) return pDefault;
    return J[pKey].get<std::string>();
}

double Props::Number(const std::string& pKey, double pDefault) const {
    if (!Has(pKey) || !J[pKey].is_number()) return pDefault;
    return J[pKey].get<double>();
}

int Props::Int(const std::string& pKey, int pDefault) const {
    if (!Has(pKey) || !J[pKey].is_number()) return pDefault;
    // Reads through double, so a fraction is accepted and cut towards zero: 2.9 gives 2 and -2.9
    // gives -2.
    return static_cast<int>(J[pKey].get<double>());
}

bool Props::Bool(const std::string& pKey, bool pDefault) const {
    if (!Has(pKey) || !J[pKey].is_boolean()) return pDefault;
    return J[pKey].get<bool>();
}

Vec2 Props::GetVec2(const std::string& pKey, Vec2 pDefault) const {
    if (!Has(pKey)) return pDefault;
    const json& v = J[pKey];
    // Elements after the second are ignored, so a three-part vector can be read here too.
    if (!v.is_array() || v.size() < 2 || !v[0].is_number() || !v[1].is_number()) return pDefault;
    return {v[0].get<float>(), v[1].get<float>()};
}

Vec3 Props::GetVec3(const std::string& pKey, Vec3 pDefault) const {
    if (!Has(pKey)) return pDefault;
    const json& v = J[pKey];
    if (!v.is_array() || v.size() < 2) return pDefault;
    // One element that is not a number rejects the whole array, even past the third. With two
    // elements z becomes 0.
    for (const auto& e : v)
        if (!e.is_number()) return pDefault;
    return {v[0].get<float>(), v[1].get<float>(), v.size() > 2 ? v[2].get<float>() : 0.0f};
}

std::optional<Color> ParseHexColor(const std::string& pText) {
    if (pText.size() != 7 && pText.size() != 9) return std::nullopt;
    if (pText[0] != '#') return std::nullopt;
    // Reads the two digits at i as one byte, or -1 if either is no hex digit; "80" gives 8 * 16 +
    // 0 = 128.
    auto hex = [&](size_t i) -> int {
        auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        int hi = digit(pText[i]), lo = digit(pText[i + 1]);
        return (hi < 0 || lo < 0) ? -1 : hi * 16 + lo;
    };
    // Without an alpha pair the colour is opaque. "#ff8000" reads as 255, 128, 0, 255, which is
    // about (1, 0.5, 0, 1).
    int r = hex(1), g = hex(3), b = hex(5), a = pText.size() == 9 ? hex(7) : 255;
    if (r < 0 || g < 0 || b < 0 || a < 0) return std::nullopt;
    return Color(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}

Color Props::GetColor(const std::string& pKey, Color pDefault) const {
    if (!Has(pKey)) return pDefault;
    const json& v = J[pKey];
    if (v.is_string()) return ParseHexColor(v.get<std::string>()).value_or(pDefault);
    if (v.is_array() && v.size() >= 3) {
        for (const auto& e : v)
            if (!e.is_number()) return pDefault;
        // Array components are used as written, with no clamping to 0..1; a missing fourth one
        // means opaque.
        return {v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v.size() > 3 ? v[3].get<float>() : 1.0f};
    }
    return pDefault;
}

Props Props::Child(const std::string& pKey) const {
    if (!Has(pKey)) return Props();
    return Props(_root, &J[pKey]);
}

std::vector<Props> Props::Array(const std::string& pKey) const {
    if (!Has(pKey)) return {};
    // A value that is present but not an array also comes back empty, through Elements.
    return Child(pKey).Elements();
}

std::vector<Props> Props::Elements() const {
    std::vector<Props> out;
    if (!J.is_array()) return out;
    out.reserve(J.size());
    for (const auto& e : J) out.push_back(Props(_root, &e));
    return out;
}

std::string Props::AsString(const std::string& pDefault) const {
    return J.is_string() ? J.get<std::string>() : pDefault;
}
double Props::AsNumber(double pDefault) const { return J.is_number() ? J.get<double>() : pDefault; }
bool Props::AsBool(bool pDefault) const { return J.is_boolean() ? J.get<bool>() : pDefault; }
std::string Props::Dump() const { return J.dump(); }

#undef J

}  // namespace Engine
