/*
 * Translates between key names and Key values through one table, searched from the top in both
 * directions.
 */
#include "engine/ui/InputEvents.h"

#include <cctype>

namespace Engine {

namespace {
struct KeyEntry {
    const char* name;
    Key key;
};
// Order matters where a key has two names: KeyName returns the first match, so Key::Enter reads
// "Enter", never "Return".
constexpr KeyEntry KEYS[] = {{"Escape", Key::Escape}, {"Enter", Key::Enter},   {"Return", Key::Enter},
                             {"Tab", Key::Tab},       {"Backspace", Key::Backspace}, {"Delete", Key::Delete},
                             {"Left", Key::Left},     {"Right", Key::Right},   {"Up", Key::Up},
                             {"Down", Key::Down},     {"Home", Key::Home},     {"End", Key::End},
                             {"Space", Key::Space}};

// Both strings must end together, so "Ent" does not match "Enter". The casts keep std::tolower
// from getting negative values, which are undefined for it.
bool SameName(const std::string& pA, const char* pB) {
    size_t i = 0;
    for (; i < pA.size() && pB[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(pA[i])) != std::tolower(static_cast<unsigned char>(pB[i])))
            return false;
    return i == pA.size() && !pB[i];
}
}  // namespace

std::optional<Key> ParseKeyName(const std::string& pName) {
    for (const KeyEntry& entry : KEYS)
        if (SameName(pName, entry.name)) return entry.key;
    return std::nullopt;
}

const char* KeyName(Key pKey) {
    for (const KeyEntry& entry : KEYS)
        if (entry.key == pKey) return entry.name;
    return pKey == Key::Other ? "Other" : "None";
}

}  // namespace Engine
