#pragma once
// What a request callback receives as the reply: a record of the expected type, a PstResponse or
// an ErrorResponse, a GenericJson value, or nothing. Copies share one value, so callers may keep
// it cheaply.
#include <any>
#include <memory>
#include <string>
#include <typeinfo>
#include <utility>

namespace Obrin::QELWorld {

// A reply whose body was a JSON array: its first element, as JSON text.
struct GenericJson {
    std::string Text;
};

class ApiData {
public:
    ApiData() = default;

    template <class T>
    static ApiData Of(T pValue) {
        ApiData data;
        data._value = std::make_shared<const std::any>(std::move(pValue));
        return data;
    }

    bool IsNone() const { return !_value; }
    explicit operator bool() const { return _value != nullptr; }
    // The value when it is a T; nullptr for nothing or for any other type.
    template <class T>
    const T* As() const {
        return _value ? std::any_cast<T>(_value.get()) : nullptr;
    }
    // The same value, kept alive by the returned pointer.
    template <class T>
    std::shared_ptr<const T> Share() const {
        const T* value = As<T>();
        return value ? std::shared_ptr<const T>(_value, value) : nullptr;
    }
    const std::type_info& Type() const { return _value ? _value->type() : typeid(void); }

private:
    std::shared_ptr<const std::any> _value;
};

}  // namespace Obrin::QELWorld
