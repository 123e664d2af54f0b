/*
 * Describes a notification body as text, both its kind and its value. Everything here is read from
 * the variant that holds the value, without changing it.
 */
#include "mvc/Body.h"

#include <sstream>

namespace Mvc {

namespace {

// Indexed by the variant's active alternative, so the order must match the type list of _value in
// the header.
constexpr std::string_view KIND_NAMES[] = {"none", "bool", "int", "float", "string", "list", "object"};

// Merges several lambdas into one callable, letting std::visit pick the handler by the held type.
template <class... Fs>
struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <class... Fs>
Overloaded(Fs...) -> Overloaded<Fs...>;

}  // namespace

std::string_view Body::Kind() const { return KIND_NAMES[_value.index()]; }

std::string Body::ObjectTypeName() const {
    const auto* object = std::get_if<std::shared_ptr<Object>>(&_value);
    // The second test covers a held pointer that is itself null.
    return object && *object ? (*object)->TypeName() : std::string();
}

std::string Body::ToString() const {
    return std::visit(Overloaded{
                          [](std::monostate) { return std::string(); },
                          [](bool pValue) { return std::string(pValue ? "true" : "false"); },
                          [](int pValue) { return std::to_string(pValue); },
                          [](double pValue) {
                              // A stream drops trailing zeros, giving "0.5" where std::to_string
                              // would give "0.500000"; it keeps six significant digits by default.
                              std::ostringstream text;
                              text << pValue;
                              return text.str();
                          },
                          [](const std::string& pValue) { return pValue; },
                          [](const std::vector<int>& pValue) {
                              std::string text = "[";
                              for (std::size_t i = 0; i < pValue.size(); ++i) {
                                  // The comma goes before every element but the first, so an empty
                                  // list reads "[]".
                                  if (i > 0) text += ',';
                                  text += std::to_string(pValue[i]);
                              }
                              return text + "]";
                          },
                          [](const std::shared_ptr<Object>& pValue) {
                              return pValue ? pValue->ToString() : std::string();
                          },
                      },
                      _value);
}

}  // namespace Mvc
