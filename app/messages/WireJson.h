#pragma once
// Internal to qel_messages: the JSON reading and writing behind the records' ToJson/FromJson.
// Reading goes through nlohmann::json (member by member, never throwing); writing emits the text
// directly, in field order.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/messages/ApiTypes.h"

namespace Obrin::QELWorld::Wire {

using Json = nlohmann::json;

// Per-record field list: Meta<T>::Visit(self, f) calls f("member", self.member) in wire order.
template <class T>
struct Meta;

// ---- writing ------------------------------------------------------------------------------

void WriteString(std::string& pOut, std::string_view pText);  // quoted, escaped, valid UTF-8
void WriteDouble(std::string& pOut, double pValue);

// Scalars are written and read out of line, so that a record's code is a row of calls.
void WriteLeaf(std::string& pOut, const std::string& pValue);
void WriteLeaf(std::string& pOut, bool pValue);
void WriteLeaf(std::string& pOut, int32_t pValue);
void WriteLeaf(std::string& pOut, int64_t pValue);
void WriteLeaf(std::string& pOut, double pValue);
void WriteLeaf(std::string& pOut, const DateTime& pValue);

template <class T>
inline constexpr bool IS_LEAF =
    std::is_same_v<T, std::string> || std::is_same_v<T, bool> || std::is_same_v<T, int32_t> ||
    std::is_same_v<T, int64_t> || std::is_same_v<T, double> || std::is_same_v<T, DateTime>;

template <class T>
void WriteValue(std::string& pOut, const T& pValue);

template <class T>
void WriteRecord(std::string& pOut, const T& pRecord) {
    pOut.push_back('{');
    bool first = true;
    Meta<T>::Visit(pRecord, [&](const char* pName, const auto& pField) {
        using F = std::decay_t<decltype(pField)>;
        if constexpr (std::is_same_v<F, RawJson>) {
            if (pField.Empty() || !Json::accept(pField.Text)) return;
        } else if constexpr (requires { pField.has_value(); }) {
            if (!pField.has_value()) return;
        }
        if (!first) pOut.push_back(',');
        first = false;
        WriteString(pOut, pName);
        pOut.push_back(':');
        WriteValue(pOut, pField);
    });
    pOut.push_back('}');
}

template <class T>
void WriteValue(std::string& pOut, const T& pValue) {
    if constexpr (IS_LEAF<T>) {
        WriteLeaf(pOut, pValue);
    } else if constexpr (std::is_same_v<T, RawJson>) {
        pOut += pValue.Text;
    } else if constexpr (requires { pValue.has_value(); }) {
        if (pValue.has_value())
            WriteValue(pOut, *pValue);
        else
            pOut += "null";
    } else if constexpr (requires {
                             pValue.begin();
                             pValue.size();
                         }) {
        pOut.push_back('[');
        bool first = true;
        for (const auto& item : pValue) {
            if (!first) pOut.push_back(',');
            first = false;
            WriteValue(pOut, item);
        }
        pOut.push_back(']');
    } else {
        WriteRecord(pOut, pValue);
    }
}

// ---- reading ------------------------------------------------------------------------------

struct ReadContext {
    ReadMode Mode = ReadMode::Lenient;
    bool Ok = true;
    std::string Error;
    std::vector<const char*> Path;

    // The member at Path has the wrong type: fatal in Strict mode only.
    void WrongType();
};

bool ReadScalar(const Json& pJson, std::string& pOut);  // a text, or a number written out
bool ReadScalar(const Json& pJson, int32_t& pOut);
bool ReadScalar(const Json& pJson, int64_t& pOut);
bool ReadScalar(const Json& pJson, double& pOut);
bool ReadScalar(const Json& pJson, bool& pOut);

// The member pName of an object, or null when it is absent or null (out of line: keeps the
// per-field code of the records small).
const Json* FindMember(const Json& pObject, const char* pName);

// Each reader returns false when the JSON value has the wrong type (the field keeps its default;
// in Strict mode the context also records the failure).
bool ReadLeaf(const Json& pJson, std::string& pOut, ReadContext& pCtx);
bool ReadLeaf(const Json& pJson, bool& pOut, ReadContext& pCtx);
bool ReadLeaf(const Json& pJson, int32_t& pOut, ReadContext& pCtx);
bool ReadLeaf(const Json& pJson, int64_t& pOut, ReadContext& pCtx);
bool ReadLeaf(const Json& pJson, double& pOut, ReadContext& pCtx);
bool ReadLeaf(const Json& pJson, DateTime& pOut, ReadContext& pCtx);

template <class T>
bool ReadValue(const Json& pJson, T& pOut, ReadContext& pCtx);

template <class T>
bool ReadRecord(const Json& pJson, T& pOut, ReadContext& pCtx) {
    if (!pJson.is_object()) return false;
    Meta<T>::Visit(pOut, [&](const char* pName, auto& pField) {
        using F = std::decay_t<decltype(pField)>;
        if constexpr (std::is_same_v<F, RawJson>) {
            return;  // members of the type any are never read
        } else {
            const Json* member = FindMember(pJson, pName);
            if (!member) return;
            pCtx.Path.push_back(pName);
            if (!ReadValue(*member, pField, pCtx)) pCtx.WrongType();
            pCtx.Path.pop_back();
        }
    });
    return true;
}

template <class T>
bool ReadValue(const Json& pJson, T& pOut, ReadContext& pCtx) {
    if constexpr (IS_LEAF<T>) {
        return ReadLeaf(pJson, pOut, pCtx);
    } else if constexpr (requires {
                             pOut.has_value();
                             pOut.emplace();
                         }) {
        typename T::value_type value{};
        if (!ReadValue(pJson, value, pCtx)) return false;
        pOut = std::move(value);
        return true;
    } else if constexpr (requires { pOut.push_back(std::declval<typename T::value_type>()); }) {
        if (!pJson.is_array()) return false;
        pOut.clear();
        pOut.reserve(pJson.size());
        for (const auto& item : pJson) {
            typename T::value_type value{};
            if (!item.is_null() && !ReadValue(item, value, pCtx)) {
                pCtx.WrongType();
                value = typename T::value_type{};
            }
            pOut.push_back(std::move(value));
        }
        return true;
    } else {
        return ReadRecord(pJson, pOut, pCtx);
    }
}

// The two entry points used by every record.
template <class T>
std::string ToJsonText(const T& pRecord) {
    std::string out;
    out.reserve(256);
    WriteRecord(out, pRecord);
    return out;
}

// A parsed request or reply; parsing, the member check and the destruction are out of line.
class ParsedObject {
public:
    ParsedObject();
    ~ParsedObject();
    ParsedObject(const ParsedObject&) = delete;
    ParsedObject& operator=(const ParsedObject&) = delete;
    // False with pError when the text is not a JSON object.
    bool Parse(std::string_view pText, std::string* pError);
    const Json& Get() const { return *_json; }
    // True when the object is empty or has at least one of pNames.
    bool HasAnyOf(const std::vector<const char*>& pNames) const;

private:
    std::unique_ptr<Json> _json;
};

void ReportError(const ReadContext& pCtx, std::string* pError);

template <class T>
bool FromJsonText(std::string_view pText, T& pRecord, ReadMode pMode, std::string* pError) {
    pRecord = T{};
    ParsedObject parsed;
    if (!parsed.Parse(pText, pError)) return false;
    if (pMode == ReadMode::Strict) {
        // A non-empty object without a single member of the record is some other record.
        std::vector<const char*> names;
        Meta<T>::Visit(pRecord, [&](const char* pName, const auto&) { names.push_back(pName); });
        if (!names.empty() && !parsed.HasAnyOf(names)) {
            if (pError) *pError = std::string("the body is not a ") + Meta<T>::Name;
            return false;
        }
    }
    ReadContext ctx;
    ctx.Mode = pMode;
    ReadRecord(parsed.Get(), pRecord, ctx);
    if (!ctx.Ok) {
        pRecord = T{};
        ReportError(ctx, pError);
        return false;
    }
    return true;
}

}  // namespace Obrin::QELWorld::Wire

// The field list of a record (all lists first, then all QEL_WIRE_IO, so that every Meta is
// known before any record is written or read).
#define QEL_WIRE_META(Type, ...)                   \
    namespace Obrin::QELWorld::Wire {              \
    template <>                                    \
    struct Meta<::Obrin::QELWorld::Type> {         \
        static constexpr const char* Name = #Type; \
        template <class S, class F>                \
        static void Visit(S& s, F&& f) {           \
            __VA_ARGS__                            \
        }                                          \
    };                                             \
    }

// Defines ToJson/FromJson of a record.
#define QEL_WIRE_IO(Type)                                                                               \
    std::string Obrin::QELWorld::Type::ToJson() const {                                                 \
        return Wire::ToJsonText(*this);                                                                 \
    }                                                                                                   \
    bool Obrin::QELWorld::Type::FromJson(std::string_view pText, ReadMode pMode, std::string* pError) { \
        return Wire::FromJsonText(pText, *this, pMode, pError);                                         \
    }

#define QEL_F(member) f(#member, s.member);
