#pragma once
// Helpers for reading UI component settings from template props.
#include <initializer_list>
#include <string>

#include "engine/core/Props.h"

namespace Engine::UiProps {

// Reads pKey as one of pNames (its index into pOut). A missing key leaves pOut; an unknown name
// fails with a message that lists the accepted names.
bool Enum(const Props& pProps, const std::string& pKey, std::initializer_list<const char*> pNames, int* pOut,
          std::string* pError);

template <class E>
bool EnumOf(const Props& pProps, const std::string& pKey, std::initializer_list<const char*> pNames, E* pOut,
            std::string* pError) {
    int value = static_cast<int>(*pOut);
    if (!Enum(pProps, pKey, pNames, &value, pError)) return false;
    *pOut = static_cast<E>(value);
    return true;
}

// A colour key that must be well formed when present.
bool ColorKey(const Props& pProps, const std::string& pKey, Color* pOut, std::string* pError);

// Four numbers [a, b, c, d]; a missing key leaves pOut.
bool Four(const Props& pProps, const std::string& pKey, float pOut[4], std::string* pError);

}  // namespace Engine::UiProps
