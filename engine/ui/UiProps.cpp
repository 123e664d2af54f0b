/*
 * Turns template settings into typed values under one shared contract. A missing key counts as
 * success and leaves the output as the caller set it, so defaults go in before the call. A bad
 * value returns false and, when pError is given, stores a message that names the key.
 */
#include "engine/ui/UiProps.h"

namespace Engine::UiProps {

bool Enum(const Props& pProps, const std::string& pKey, std::initializer_list<const char*> pNames, int* pOut,
          std::string* pError) {
    if (!pProps.Has(pKey)) return true;
    Props value = pProps.Child(pKey);
    // A number is taken as an index, with its fraction cut off: 1.9 picks the second name. One
    // outside the list falls through to the name search.
    if (value.IsNumber()) {
        int index = static_cast<int>(value.AsNumber());
        if (index >= 0 && index < static_cast<int>(pNames.size())) {
            *pOut = index;
            return true;
        }
    }
    std::string name = value.AsString();
    int i = 0;
    std::string accepted;
    for (const char* candidate : pNames) {
        if (name == candidate) {
            *pOut = i;
            return true;
        }
        // Collected while searching, so the list is complete exactly when no name matched and the
        // message needs it.
        accepted += (i ? ", " : "") + std::string(candidate);
        ++i;
    }
    if (pError) *pError = "'" + pKey + "': unknown value '" + (value.IsString() ? name : value.Dump()) + "' (one of " + accepted + ")";
    return false;
}

bool ColorKey(const Props& pProps, const std::string& pKey, Color* pOut, std::string* pError) {
    if (!pProps.Has(pKey)) return true;
    Props value = pProps.Child(pKey);
    // Only strings are checked here; other kinds go on to GetColor, with the current colour as the
    // fallback.
    if (value.IsString() && !ParseHexColor(value.AsString())) {
        if (pError) *pError = "'" + pKey + "': malformed colour '" + value.AsString() + "' (expected #RRGGBB or #RRGGBBAA)";
        return false;
    }
    *pOut = pProps.GetColor(pKey, *pOut);
    return true;
}

bool Four(const Props& pProps, const std::string& pKey, float pOut[4], std::string* pError) {
    if (!pProps.Has(pKey)) return true;
    std::vector<Props> items = pProps.Array(pKey);
    if (items.size() != 4) {
        if (pError) *pError = "'" + pKey + "' must be a list of four numbers";
        return false;
    }
    // Numbers are stored as they are checked, so pOut is meaningful only when the result is true.
    for (int i = 0; i < 4; ++i) {
        if (!items[i].IsNumber()) {
            if (pError) *pError = "'" + pKey + "' must be a list of four numbers";
            return false;
        }
        pOut[i] = static_cast<float>(items[i].AsNumber());
    }
    return true;
}

}  // namespace Engine::UiProps
