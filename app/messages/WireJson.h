#pragma once
// Internal to qel_messages: the JSON reading and writing behind the records' ToJson/FromJson.
// Reading walks a simdjson document member by member through a field table per record; a text
// that simdjson refuses, that holds a record member twice, or that a strict read finds wrong, is
// read again through nlohmann::json, the reference for every rule, with the same tables. Both
// readers are out of line in WireJson.cpp, so that neither JSON library is compiled with the
// records. Neither throws. Writing emits the text directly, in field order.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "app/messages/ApiTypes.h"

namespace Obrin::QELWorld::Wire {

// Per-record field list: Meta<T>::Visit(self, f) calls f("member", self.member) in wire order.
template <class T>
struct Meta;

// ---- writing ------------------------------------------------------------------------------

void WriteString(std::string& pOut, std::string_view pText);  // quoted, escaped, valid UTF-8
void WriteDouble(std::string& pOut, double pValue);
// "name": -- member names are C++ identifiers, which never need escaping.
inline void WriteName(std::string& pOut, const char* pName) {
    size_t length = std::strlen(pName);
    size_t at = pOut.size();
    pOut.resize(at + length + 3);
    char* p = pOut.data() + at;
    p[0] = '"';
    std::memcpy(p + 1, pName, length);
    p[length + 1] = '"';
    p[length + 2] = ':';
}
// Whether pText is one JSON value, as nlohmann::json::accept judges it (RawJson members).
bool IsValidJson(const std::string& pText);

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
            if (pField.Empty() || !IsValidJson(pField.Text)) return;
        } else if constexpr (requires { pField.has_value(); }) {
            if (!pField.has_value()) return;
        }
        if (!first) pOut.push_back(',');
        first = false;
        WriteName(pOut, pName);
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
    bool Retry = false;  // the fast reader met a text only the reference reader can judge

    // The member at Path has the wrong type: fatal in Strict mode only.
    void WrongType();
    // The same met by the fast reader, which goes in the text's member order: the error must
    // name the first member in the records' field order, so the reference reader reads it again.
    void FastWrongType() {
        if (Mode == ReadMode::Strict) Retry = true;
    }
};

// A value of the reference reader's document (a nlohmann::json, opaque here).
struct RefNode {
    const void* Value;
};

// ---- reading through simdjson ----------------------------------------------------------------

// A value of the document being read: its place on the parsed document's tape (the layout is
// the reader's business, in WireJson.cpp).
struct Node {
    const uint64_t* Tape;
    const unsigned char* Strings;
    size_t Index;
};

// What a member holds: the plain kinds are read in place by the object reader, the others
// (optional members, lists, records) through the slot's reader.
enum class SlotKind : uint8_t { Any, Text, Flag, Int32, Int64, Real, Date, Other };

template <class F>
constexpr SlotKind SlotKindOf() {
    if constexpr (std::is_same_v<F, RawJson>) return SlotKind::Any;
    else if constexpr (std::is_same_v<F, std::string>) return SlotKind::Text;
    else if constexpr (std::is_same_v<F, bool>) return SlotKind::Flag;
    else if constexpr (std::is_same_v<F, int32_t>) return SlotKind::Int32;
    else if constexpr (std::is_same_v<F, int64_t>) return SlotKind::Int64;
    else if constexpr (std::is_same_v<F, double>) return SlotKind::Real;
    else if constexpr (std::is_same_v<F, DateTime>) return SlotKind::Date;
    else return SlotKind::Other;
}

// How the fast reader fills one member: its name, its place in the record, its kind and, for
// the other kinds, its reader. Members of type any are matched but never read.
struct FieldSlot {
    // The name in the form the fast reader meets it (filled by PrepareKey, its layout is the
    // reader's business): names of up to 60 bytes match on these words alone.
    alignas(16) uint64_t Key[6];
    alignas(16) uint64_t Mask[6];
    alignas(16) uint64_t Tail[2];
    alignas(16) uint64_t TailMask[2];
    uint32_t TailAt;
    const char* Name;
    uint32_t Length;
    uint32_t Offset;
    SlotKind Kind;
    bool EmptyDefault;  // a text member that starts empty
    bool (*Read)(void* pField, const Node& pValue, ReadContext& pCtx);
    bool (*ReadRef)(void* pField, const RefNode& pValue, ReadContext& pCtx);
};

// Fills the slot's Key, Mask, Tail, TailMask and TailAt from its Name and Length; a slot without
// a Name gets a form that no name matches.
void PrepareKey(FieldSlot& pSlot);

// Slots[Count] is one that no name matches, so that the reader may try the slot after the last.
struct FieldTable {
    const FieldSlot* Slots;
    size_t Count;
};

template <class T>
const FieldTable& FieldTableOf();

// Reads the object pValue into pRecord (false when it is not an object). pMatched, when given,
// is raised when some member's name is one of the record's. A member seen twice sets pCtx.Retry.
bool ReadObjectNode(const Node& pValue, void* pRecord, const FieldTable& pTable, ReadContext& pCtx,
                    size_t* pMatched = nullptr);
// Calls pItem for each element of the array pValue (with null for a null element) after pStart
// with their count; false when it is not an array.
bool ReadArrayNode(const Node& pValue, void* pList, void (*pStart)(void* pList, size_t pCount),
                   void (*pItem)(void* pList, const Node* pItem, ReadContext& pCtx), ReadContext& pCtx);

bool ReadLeaf(const Node& pValue, std::string& pOut, ReadContext& pCtx);
bool ReadLeaf(const Node& pValue, bool& pOut, ReadContext& pCtx);
bool ReadLeaf(const Node& pValue, int32_t& pOut, ReadContext& pCtx);
bool ReadLeaf(const Node& pValue, int64_t& pOut, ReadContext& pCtx);
bool ReadLeaf(const Node& pValue, double& pOut, ReadContext& pCtx);
bool ReadLeaf(const Node& pValue, DateTime& pOut, ReadContext& pCtx);

template <class T>
bool ReadNode(const Node& pValue, T& pOut, ReadContext& pCtx) {
    if constexpr (IS_LEAF<T>) {
        return ReadLeaf(pValue, pOut, pCtx);
    } else if constexpr (requires {
                             pOut.has_value();
                             pOut.emplace();
                         }) {
        if (!pOut.has_value()) {  // read in place: the same as a fresh value moved in
            pOut.emplace();
            if (ReadNode(pValue, *pOut, pCtx)) return true;
            pOut.reset();
            return false;
        }
        typename T::value_type value{};
        if (!ReadNode(pValue, value, pCtx)) return false;
        pOut = std::move(value);
        return true;
    } else if constexpr (requires { pOut.push_back(std::declval<typename T::value_type>()); }) {
        using V = typename T::value_type;
        return ReadArrayNode(
            pValue, &pOut,
            [](void* pList, size_t pCount) {
                auto& list = *static_cast<T*>(pList);
                list.clear();
                list.reserve(pCount);
            },
            [](void* pList, const Node* pItem, ReadContext& pItemCtx) {
                V& value = static_cast<T*>(pList)->emplace_back();
                if (pItem && !ReadNode(*pItem, value, pItemCtx)) {
                    pItemCtx.FastWrongType();
                    value = V{};
                }
            },
            pCtx);
    } else {
        return ReadObjectNode(pValue, &pOut, FieldTableOf<T>(), pCtx);
    }
}

template <class F>
bool ReadSlot(void* pField, const Node& pValue, ReadContext& pCtx) {
    return ReadNode(pValue, *static_cast<F*>(pField), pCtx);
}

// The reference reader: the same shapes over nlohmann::json values, members in field order.
bool ReadObjectRef(const RefNode& pValue, void* pRecord, const FieldTable& pTable, ReadContext& pCtx);
bool ReadArrayRef(const RefNode& pValue, void* pList, void (*pStart)(void* pList, size_t pCount),
                  void (*pItem)(void* pList, const RefNode* pItem, ReadContext& pCtx), ReadContext& pCtx);
bool ReadLeaf(const RefNode& pValue, std::string& pOut, ReadContext& pCtx);
bool ReadLeaf(const RefNode& pValue, bool& pOut, ReadContext& pCtx);
bool ReadLeaf(const RefNode& pValue, int32_t& pOut, ReadContext& pCtx);
bool ReadLeaf(const RefNode& pValue, int64_t& pOut, ReadContext& pCtx);
bool ReadLeaf(const RefNode& pValue, double& pOut, ReadContext& pCtx);
bool ReadLeaf(const RefNode& pValue, DateTime& pOut, ReadContext& pCtx);

template <class T>
bool ReadRef(const RefNode& pValue, T& pOut, ReadContext& pCtx) {
    if constexpr (IS_LEAF<T>) {
        return ReadLeaf(pValue, pOut, pCtx);
    } else if constexpr (requires {
                             pOut.has_value();
                             pOut.emplace();
                         }) {
        typename T::value_type value{};
        if (!ReadRef(pValue, value, pCtx)) return false;
        pOut = std::move(value);
        return true;
    } else if constexpr (requires { pOut.push_back(std::declval<typename T::value_type>()); }) {
        using V = typename T::value_type;
        return ReadArrayRef(
            pValue, &pOut,
            [](void* pList, size_t pCount) {
                auto& list = *static_cast<T*>(pList);
                list.clear();
                list.reserve(pCount);
            },
            [](void* pList, const RefNode* pItem, ReadContext& pItemCtx) {
                V value{};
                if (pItem && !ReadRef(*pItem, value, pItemCtx)) {
                    pItemCtx.WrongType();
                    value = V{};
                }
                static_cast<T*>(pList)->push_back(std::move(value));
            },
            pCtx);
    } else {
        return ReadObjectRef(pValue, &pOut, FieldTableOf<T>(), pCtx);
    }
}

template <class F>
bool ReadRefSlot(void* pField, const RefNode& pValue, ReadContext& pCtx) {
    return ReadRef(pValue, *static_cast<F*>(pField), pCtx);
}

template <class T>
struct FieldTableStore {
    std::vector<FieldSlot> Slots;
    FieldTable Table{};
    FieldTableStore() {
        T probe{};
        const auto* base = reinterpret_cast<const unsigned char*>(&probe);
        Meta<T>::Visit(probe, [&](const char* pName, auto& pField) {
            using F = std::decay_t<decltype(pField)>;
            size_t length = std::strlen(pName);
            FieldSlot slot{{},
                           {},
                           {},
                           {},
                           0,
                           pName,
                           static_cast<uint32_t>(length),
                           static_cast<uint32_t>(reinterpret_cast<const unsigned char*>(&pField) - base),
                           SlotKindOf<F>(),
                           false,
                           nullptr,
                           nullptr};
            if constexpr (SlotKindOf<F>() == SlotKind::Other) slot.Read = &ReadSlot<F>;
            if constexpr (SlotKindOf<F>() != SlotKind::Any) slot.ReadRef = &ReadRefSlot<F>;
            if constexpr (SlotKindOf<F>() == SlotKind::Text) slot.EmptyDefault = pField.empty();
            PrepareKey(slot);
            Slots.push_back(slot);
        });
        FieldSlot end{};  // no name matches it (see FieldTable)
        PrepareKey(end);
        Slots.push_back(end);
        Table = {Slots.data(), Slots.size() - 1};
    }
};

template <class T>
const FieldTable& FieldTableOf() {
    static const FieldTableStore<T> store;
    return store.Table;
}

// The outcome of reading a whole text through simdjson.
enum class FastRead {
    Done,       // read (pCtx says whether the members were fine)
    NotObject,  // valid JSON, but not an object
    Retry,      // refused or ambiguous: read it again through nlohmann::json
};
FastRead ReadTextFast(WireText pText, void* pRecord, const FieldTable& pTable, ReadContext& pCtx,
                      size_t& pMatched, size_t& pMembers);

// The two entry points used by every record.
template <class T>
std::string ToJsonText(const T& pRecord) {
    // The last text of this record type sizes the next one, so that a large reply grows once.
    static thread_local size_t lastSize = 256;
    std::string out;
    out.reserve(lastSize + lastSize / 8);
    WriteRecord(out, pRecord);
    lastSize = out.size();
    return out;
}

void ReportError(const ReadContext& pCtx, std::string* pError);

// The whole text through the reference reader: false with pError when it is not a JSON object,
// when a strict read finds it is not a pName or a member of the wrong type.
bool ReadTextRef(std::string_view pText, void* pRecord, const FieldTable& pTable, ReadMode pMode,
                 const char* pName, std::string* pError);

template <class T>
bool FromJsonTextSlow(std::string_view pText, T& pRecord, ReadMode pMode, std::string* pError) {
    pRecord = T{};
    if (ReadTextRef(pText, &pRecord, FieldTableOf<T>(), pMode, Meta<T>::Name, pError)) return true;
    pRecord = T{};
    return false;
}

void ReportNotObject(std::string* pError);
void ReportNotRecord(const char* pName, std::string* pError);

template <class T>
bool FromJsonText(WireText pText, T& pRecord, ReadMode pMode, std::string* pError) {
    pRecord = T{};
    ReadContext ctx;
    ctx.Mode = pMode;
    size_t matched = 0, members = 0;
    switch (ReadTextFast(pText, &pRecord, FieldTableOf<T>(), ctx, matched, members)) {
        case FastRead::Retry:
            return FromJsonTextSlow(pText.Text(), pRecord, pMode, pError);
        case FastRead::NotObject:
            ReportNotObject(pError);
            return false;
        case FastRead::Done:
            break;
    }
    // A non-empty object without a single member of the record is some other record (nothing of
    // it was read, so no member error can stand before this one).
    if (pMode == ReadMode::Strict && members > 0 && matched == 0 && FieldTableOf<T>().Count > 0) {
        pRecord = T{};
        ReportNotRecord(Meta<T>::Name, pError);
        return false;
    }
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
    bool Obrin::QELWorld::Type::FromJson(WireText pText, ReadMode pMode, std::string* pError) {         \
        return Wire::FromJsonText(pText, *this, pMode, pError);                                         \
    }

#define QEL_F(member) f(#member, s.member);
