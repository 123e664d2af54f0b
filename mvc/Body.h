#pragma once
// The one value a notification carries. Receivers ask for the kind they expect and get nullptr (or an
// empty pointer) for any other kind, so a body of the wrong kind reads as no body.
#include <concepts>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "mvc/Object.h"

namespace Mvc {

class Body {
public:
    Body() = default;
    Body(std::nullptr_t) {}

    // Constrained so that a pointer or a stray integer type never turns into a bool by accident.
    template <class T>
        requires std::same_as<T, bool>
    Body(T pValue) : _value(pValue) {}

    template <class T>
        requires((std::is_integral_v<T> && !std::same_as<T, bool>) || std::is_enum_v<T>)
    Body(T pValue) : _value(static_cast<int>(pValue)) {}

    template <class T>
        requires std::is_floating_point_v<T>
    Body(T pValue) : _value(static_cast<double>(pValue)) {}

    Body(const char* pValue) : _value(std::string(pValue)) {}
    Body(std::string pValue) : _value(std::move(pValue)) {}
    Body(std::string_view pValue) : _value(std::string(pValue)) {}
    Body(std::vector<int> pValue) : _value(std::move(pValue)) {}

    template <class T>
        requires std::derived_from<T, Object>
    Body(std::shared_ptr<T> pValue) {
        if (pValue) _value = std::shared_ptr<Object>(std::move(pValue));
    }

    // Lists of enumeration values travel as lists of ints.
    template <class E>
        requires std::is_enum_v<E>
    static Body FromList(const std::vector<E>& pValues) {
        std::vector<int> values;
        values.reserve(pValues.size());
        for (E value : pValues) values.push_back(static_cast<int>(value));
        return Body(std::move(values));
    }

    bool IsNone() const { return std::holds_alternative<std::monostate>(_value); }
    const bool* AsBool() const { return std::get_if<bool>(&_value); }
    const int* AsInt() const { return std::get_if<int>(&_value); }
    const double* AsFloat() const { return std::get_if<double>(&_value); }
    const std::string* AsString() const { return std::get_if<std::string>(&_value); }
    const std::vector<int>* AsList() const { return std::get_if<std::vector<int>>(&_value); }

    // The object when it is (or derives from) T; empty for every other kind or class.
    template <class T>
    std::shared_ptr<T> As() const {
        const auto* object = std::get_if<std::shared_ptr<Object>>(&_value);
        return object ? std::dynamic_pointer_cast<T>(*object) : nullptr;
    }

    template <class E>
        requires std::is_enum_v<E>
    std::vector<E> AsList() const {
        std::vector<E> values;
        if (const auto* list = AsList()) {
            values.reserve(list->size());
            for (int value : *list) values.push_back(static_cast<E>(value));
        }
        return values;
    }

    // "none", "bool", "int", "float", "string", "list" or "object".
    std::string_view Kind() const;
    // The object's class name, or empty when the body holds no object.
    std::string ObjectTypeName() const;
    // Text form of the value for traces: "true", "42", "0.5", the text itself, "[1,2]", the object's own.
    std::string ToString() const;

    bool operator==(const Body& pOther) const = default;

private:
    std::variant<std::monostate, bool, int, double, std::string, std::vector<int>, std::shared_ptr<Object>> _value;
};

}  // namespace Mvc
