#include "app/messages/WireJson.h"

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include <charconv>
#include <cmath>
#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace Obrin::QELWorld::Wire {

using Json = nlohmann::json;

namespace {

// Length of the valid UTF-8 sequence at p (0 when it is not valid).
size_t WireJsonUtf8Length(const unsigned char* p, size_t pLeft) {
    unsigned char c = p[0];
    size_t n;
    uint32_t cp;
    if (c < 0x80) return 1;
    if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else
        return 0;
    if (n > pLeft) return 0;
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000)) return 0;
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

namespace {

// Bytes that end a run written as it stands: quote, backslash, control characters and the lead
// bytes of multi-byte sequences (checked one by one).
constexpr bool WireJsonStopsRun(unsigned char c) {
    return c < 0x20 || c == '"' || c == '\\' || c >= 0x80;
}
struct WireJsonRunTable {
    bool Stops[256];
    constexpr WireJsonRunTable() : Stops() {
        for (int c = 0; c < 256; ++c) Stops[c] = WireJsonStopsRun(static_cast<unsigned char>(c));
    }
};
constexpr WireJsonRunTable WIRE_JSON_RUNS;

}  // namespace

void WriteString(std::string& pOut, std::string_view pText) {
    static const char* HEX = "0123456789abcdef";
    const auto* p = reinterpret_cast<const unsigned char*>(pText.data());
    const auto* end = p + pText.size();
    // Most texts need no escape: one reservation and a run appended at once.
    pOut.reserve(pOut.size() + pText.size() + 2);
    pOut.push_back('"');
    while (p < end) {
        const unsigned char* run = p;
        for (;;) {
            while (p < end && !WIRE_JSON_RUNS.Stops[*p]) ++p;
            if (p < end && *p >= 0x80) {
                size_t n = WireJsonUtf8Length(p, static_cast<size_t>(end - p));
                if (n != 0) {
                    p += n;  // a valid sequence stays in the run
                    continue;
                }
            }
            break;
        }
        if (p != run) pOut.append(reinterpret_cast<const char*>(run), static_cast<size_t>(p - run));
        if (p == end) break;
        unsigned char c = *p++;
        switch (c) {
            case '"':
                pOut += "\\\"";
                break;
            case '\\':
                pOut += "\\\\";
                break;
            case '\n':
                pOut += "\\n";
                break;
            case '\r':
                pOut += "\\r";
                break;
            case '\t':
                pOut += "\\t";
                break;
            case '\b':
                pOut += "\\b";
                break;
            case '\f':
                pOut += "\\f";
                break;
            default:
                if (c < 0x20) {
                    char escape[6] = {'\\', 'u', '0', '0', HEX[c >> 4], HEX[c & 15]};
                    pOut.append(escape, sizeof escape);
                } else {
                    pOut += "\xEF\xBF\xBD";  // an invalid byte becomes U+FFFD
                }
        }
    }
    pOut.push_back('"');
}

void WriteDouble(std::string& pOut, double pValue) {
    if (!std::isfinite(pValue)) pValue = 0;
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, pValue);
    pOut.append(buffer, result.ptr);
}

void WriteLeaf(std::string& pOut, const std::string& pValue) {
    WriteString(pOut, pValue);
}
void WriteLeaf(std::string& pOut, bool pValue) {
    pOut += pValue ? "true" : "false";
}
namespace {
template <class I>
void WireJsonWriteInteger(std::string& pOut, I pValue) {
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, pValue);
    pOut.append(buffer, result.ptr);
}
}  // namespace

void WriteLeaf(std::string& pOut, int32_t pValue) {
    WireJsonWriteInteger(pOut, pValue);
}
void WriteLeaf(std::string& pOut, int64_t pValue) {
    WireJsonWriteInteger(pOut, pValue);
}
void WriteLeaf(std::string& pOut, double pValue) {
    WriteDouble(pOut, pValue);
}
void WriteLeaf(std::string& pOut, const DateTime& pValue) {
    WriteString(pOut, pValue.ToString());
}

void ReportError(const ReadContext& pCtx, std::string* pError) {
    if (pError) *pError = pCtx.Error;
}

void ReportNotObject(std::string* pError) {
    if (pError) *pError = "the body is not a JSON object";
}

void ReportNotRecord(const char* pName, std::string* pError) {
    if (pError) *pError = std::string("the body is not a ") + pName;
}

bool IsValidJson(const std::string& pText) {
    // simdjson accepts a subset of what nlohmann accepts (it refuses a leading byte-order mark,
    // integers beyond 64 bits, ...): only its refusals need the reference's judgement.
    static thread_local simdjson::dom::parser validator;
    if (validator.parse(pText).error() == simdjson::SUCCESS) return true;
    return Json::accept(pText);
}

// ---- the reference reader: nlohmann::json -----------------------------------------------------

void ReadContext::WrongType() {
    if (Mode != ReadMode::Strict || !Ok) return;
    Ok = false;
    std::string path;
    for (const char* part : Path) {
        if (!path.empty()) path += '.';
        path += part;
    }
    Error = "member \"" + path + "\" has the wrong type";
}

namespace {

const Json& WireJsonRefOf(const RefNode& pNode) {
    return *static_cast<const Json*>(pNode.Value);
}

bool WireJsonRefScalar(const Json& pJson, std::string& pOut) {  // a text, or a number written out
    if (pJson.is_string()) {
        pOut = pJson.get_ref<const std::string&>();
        return true;
    }
    if (pJson.is_number()) {
        pOut = pJson.dump();
        return true;
    }
    return false;
}

// Whether the double is an integer of I's range. The bounds are powers of two, exact as doubles:
// max() is not (2^63 - 1 rounds up to 2^63), so the upper bound is the exclusive -min().
template <class I>
bool WireJsonFitsInteger(double pValue) {
    constexpr double LOW = static_cast<double>(std::numeric_limits<I>::min());
    return std::isfinite(pValue) && std::floor(pValue) == pValue && pValue >= LOW && pValue < -LOW;
}

template <class I>
bool WireJsonRefInteger(const Json& pJson, I& pOut) {
    if (pJson.is_number_unsigned()) {
        auto v = pJson.get<uint64_t>();
        if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) return false;
        pOut = static_cast<I>(v);
        return true;
    }
    if (pJson.is_number_integer()) {
        auto v = pJson.get<int64_t>();
        if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return false;
        pOut = static_cast<I>(v);
        return true;
    }
    if (pJson.is_number_float()) {
        double v = pJson.get<double>();
        if (!WireJsonFitsInteger<I>(v)) return false;
        pOut = static_cast<I>(v);
        return true;
    }
    return false;
}

// The member pName of an object, or null when it is absent or null.
const Json* WireJsonRefMember(const Json& pObject, const char* pName) {
    auto it = pObject.find(pName);
    if (it == pObject.end() || it->is_null()) return nullptr;
    return &*it;
}

}  // namespace

bool ReadLeaf(const RefNode& pValue, std::string& pOut, ReadContext& pCtx) {
    const Json& json = WireJsonRefOf(pValue);
    if (pCtx.Mode == ReadMode::Strict && !json.is_string()) return false;
    return WireJsonRefScalar(json, pOut);
}
bool ReadLeaf(const RefNode& pValue, bool& pOut, ReadContext&) {
    const Json& json = WireJsonRefOf(pValue);
    if (!json.is_boolean()) return false;
    pOut = json.get<bool>();
    return true;
}
bool ReadLeaf(const RefNode& pValue, int32_t& pOut, ReadContext&) {
    return WireJsonRefInteger(WireJsonRefOf(pValue), pOut);
}
bool ReadLeaf(const RefNode& pValue, int64_t& pOut, ReadContext&) {
    return WireJsonRefInteger(WireJsonRefOf(pValue), pOut);
}
bool ReadLeaf(const RefNode& pValue, double& pOut, ReadContext&) {
    const Json& json = WireJsonRefOf(pValue);
    if (!json.is_number()) return false;
    pOut = json.get<double>();
    return true;
}
bool ReadLeaf(const RefNode& pValue, DateTime& pOut, ReadContext&) {
    const Json& json = WireJsonRefOf(pValue);
    if (!json.is_string()) return false;
    DateTime::Parse(json.get_ref<const std::string&>(), pOut);  // unreadable: the earliest
    return true;
}

bool ReadObjectRef(const RefNode& pValue, void* pRecord, const FieldTable& pTable, ReadContext& pCtx) {
    const Json& json = WireJsonRefOf(pValue);
    if (!json.is_object()) return false;
    auto* base = static_cast<unsigned char*>(pRecord);
    for (size_t i = 0; i < pTable.Count; ++i) {
        const FieldSlot& slot = pTable.Slots[i];
        if (!slot.ReadRef) continue;  // members of the type any are never read
        const Json* member = WireJsonRefMember(json, slot.Name);
        if (!member) continue;
        pCtx.Path.push_back(slot.Name);
        if (!slot.ReadRef(base + slot.Offset, RefNode{member}, pCtx)) pCtx.WrongType();
        pCtx.Path.pop_back();
    }
    return true;
}

bool ReadArrayRef(const RefNode& pValue, void* pList, void (*pStart)(void* pList, size_t pCount),
                  void (*pItem)(void* pList, const RefNode* pItem, ReadContext& pCtx), ReadContext& pCtx) {
    const Json& json = WireJsonRefOf(pValue);
    if (!json.is_array()) return false;
    pStart(pList, json.size());
    for (const auto& item : json) {
        RefNode node{&item};
        pItem(pList, item.is_null() ? nullptr : &node, pCtx);
    }
    return true;
}

bool ReadTextRef(std::string_view pText, void* pRecord, const FieldTable& pTable, ReadMode pMode,
                 const char* pName, std::string* pError) {
    Json json = Json::parse(pText.begin(), pText.end(), nullptr, false);
    if (json.is_discarded()) {
        if (pError) *pError = "the body is not JSON";
        return false;
    }
    if (!json.is_object()) {
        if (pError) *pError = "the body is not a JSON object";
        return false;
    }
    if (pMode == ReadMode::Strict && pTable.Count > 0 && !json.empty()) {
        // A non-empty object without a single member of the record is some other record.
        bool any = false;
        for (size_t i = 0; i < pTable.Count && !any; ++i) any = json.find(pTable.Slots[i].Name) != json.end();
        if (!any) {
            if (pError) *pError = std::string("the body is not a ") + pName;
            return false;
        }
    }
    ReadContext ctx;
    ctx.Mode = pMode;
    ReadObjectRef(RefNode{&json}, pRecord, pTable, ctx);
    if (!ctx.Ok) {
        ReportError(ctx, pError);
        return false;
    }
    return true;
}

// ---- reading through simdjson ----------------------------------------------------------------
//
// The records are read straight off simdjson's document tape (its documented layout: one 64-bit
// word per value, the type in the top byte; a '{' or '[' word holds the index after its closing
// word in the low 32 bits and the element count in the next 24; a string word holds the offset of
// a 32-bit length and the bytes in the string buffer; a number is followed by its value word).

namespace {

constexpr uint64_t WIRE_JSON_PAYLOAD = 0x00FFFFFFFFFFFFFF;
constexpr size_t WIRE_JSON_NO_SLOT = static_cast<size_t>(-1);

char WireJsonTypeAt(const Node& pNode) {
    return static_cast<char>(pNode.Tape[pNode.Index] >> 56);
}

std::string_view WireJsonStringAt(const unsigned char* pStrings, uint64_t pWord) {
    const unsigned char* at = pStrings + (pWord & WIRE_JSON_PAYLOAD);
    uint32_t length;
    std::memcpy(&length, at, sizeof length);
    return {reinterpret_cast<const char*>(at + sizeof length), length};
}

// The index after the value at pIndex.
inline size_t WireJsonAfter(const uint64_t* pTape, size_t pIndex) {
    uint64_t word = pTape[pIndex];
    switch (static_cast<char>(word >> 56)) {
        case '{':
        case '[':
            return static_cast<uint32_t>(word);
        case 'l':
        case 'u':
        case 'd':
            return pIndex + 2;
        default:
            return pIndex + 1;
    }
}

template <class T>
T WireJsonNumberAt(const Node& pNode) {
    T value;
    std::memcpy(&value, &pNode.Tape[pNode.Index + 1], sizeof value);
    return value;
}

[[maybe_unused]] uint64_t WireJsonLoad8(const unsigned char* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// A name on the tape is a 32-bit length followed by its bytes: a slot holds the first 48 bytes of
// that form (the mask keeps those that are the name's) and the last 16, so that a few masked
// compares check the length and the bytes of a name of up to 60 bytes. The string buffer has
// room to read 64 bytes past the start of any of its texts.
constexpr size_t WIRE_JSON_KEY_PREFIX = sizeof(uint32_t);
constexpr size_t WIRE_JSON_KEY_BYTES = 48;

inline bool WireJsonIsSlot(const FieldSlot& pSlot, const unsigned char* pKey) {
#if defined(__SSE2__)
    auto block = [&](size_t pAt, const uint64_t* pWords, const uint64_t* pMask) {
        __m128i key = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pKey + pAt));
        return _mm_and_si128(_mm_xor_si128(key, *reinterpret_cast<const __m128i*>(pWords)),
                             *reinterpret_cast<const __m128i*>(pMask));
    };
    __m128i diff =
        _mm_or_si128(block(0, pSlot.Key, pSlot.Mask), block(pSlot.TailAt, pSlot.Tail, pSlot.TailMask));
    if (pSlot.TailAt > 16) {  // the middle of a name of over 28 bytes
        diff = _mm_or_si128(diff, block(16, pSlot.Key + 2, pSlot.Mask + 2));
        if (pSlot.TailAt > 32) diff = _mm_or_si128(diff, block(32, pSlot.Key + 4, pSlot.Mask + 4));
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(diff, _mm_setzero_si128())) != 0xFFFF) return false;
#else
    uint64_t diff = 0;
    for (size_t w = 0; w < WIRE_JSON_KEY_BYTES / 8; ++w)
        diff |= (WireJsonLoad8(pKey + 8 * w) ^ pSlot.Key[w]) & pSlot.Mask[w];
    diff |= ((WireJsonLoad8(pKey + pSlot.TailAt) ^ pSlot.Tail[0]) & pSlot.TailMask[0]) |
            ((WireJsonLoad8(pKey + pSlot.TailAt + 8) ^ pSlot.Tail[1]) & pSlot.TailMask[1]);
    if (diff != 0) return false;
#endif
    // The length matched with the first bytes; a longer name has a middle to compare.
    if (pSlot.TailAt > WIRE_JSON_KEY_BYTES) [[unlikely]] {
        const auto* name = reinterpret_cast<const unsigned char*>(pSlot.Name);
        for (size_t at = WIRE_JSON_KEY_BYTES; at < pSlot.TailAt; ++at)
            if (pKey[at] != name[at - WIRE_JSON_KEY_PREFIX]) return false;
    }
    return true;
}

// A member out of field order (or not the record's): every slot in turn, out of the hot loop.
[[gnu::noinline]] size_t WireJsonScanSlots(const FieldTable& pTable, const unsigned char* pKey) {
    for (size_t i = 0; i < pTable.Count; ++i)
        if (WireJsonIsSlot(pTable.Slots[i], pKey)) return i;
    return WIRE_JSON_NO_SLOT;
}

// The same conversions as ReadInteger over nlohmann's number kinds.
template <class I>
inline bool WireJsonReadInteger(const Node& pNode, I& pOut) {
    switch (WireJsonTypeAt(pNode)) {
        case 'u': {
            auto v = WireJsonNumberAt<uint64_t>(pNode);
            if (v > static_cast<uint64_t>(std::numeric_limits<I>::max())) return false;
            pOut = static_cast<I>(v);
            return true;
        }
        case 'l': {
            auto v = WireJsonNumberAt<int64_t>(pNode);
            if (v < std::numeric_limits<I>::min() || v > std::numeric_limits<I>::max()) return false;
            pOut = static_cast<I>(v);
            return true;
        }
        case 'd': {
            auto v = WireJsonNumberAt<double>(pNode);
            if (!WireJsonFitsInteger<I>(v)) return false;
            pOut = static_cast<I>(v);
            return true;
        }
        default:
            return false;
    }
}

inline bool WireJsonReadText(const Node& pNode, std::string& pOut, ReadMode pMode) {
    switch (WireJsonTypeAt(pNode)) {
        case '"': {
            std::string_view text = WireJsonStringAt(pNode.Strings, pNode.Tape[pNode.Index]);
            if (!pOut.empty() || !text.empty()) pOut = std::string(text);
            return true;
        }
        case 'l':
            if (pMode == ReadMode::Strict) return false;
            pOut = std::to_string(WireJsonNumberAt<int64_t>(pNode));
            return true;
        case 'u':
            if (pMode == ReadMode::Strict) return false;
            pOut = std::to_string(WireJsonNumberAt<uint64_t>(pNode));
            return true;
        case 'd':
            if (pMode == ReadMode::Strict) return false;
            pOut = Json(WireJsonNumberAt<double>(pNode)).dump();  // the reference's number form
            return true;
        default:
            return false;
    }
}

bool WireJsonReadFlag(const Node& pNode, bool& pOut) {
    char type = WireJsonTypeAt(pNode);
    if (type != 't' && type != 'f') return false;
    pOut = type == 't';
    return true;
}

bool WireJsonReadReal(const Node& pNode, double& pOut) {
    switch (WireJsonTypeAt(pNode)) {
        case 'l':
            pOut = static_cast<double>(WireJsonNumberAt<int64_t>(pNode));
            return true;
        case 'u':
            pOut = static_cast<double>(WireJsonNumberAt<uint64_t>(pNode));
            return true;
        case 'd':
            pOut = WireJsonNumberAt<double>(pNode);
            return true;
        default:
            return false;
    }
}

bool WireJsonReadDate(const Node& pNode, DateTime& pOut) {
    if (WireJsonTypeAt(pNode) != '"') return false;
    DateTime::Parse(WireJsonStringAt(pNode.Strings, pNode.Tape[pNode.Index]), pOut);  // unreadable: the earliest
    return true;
}

bool WireJsonReadSlot(const FieldSlot& pSlot, void* pField, const Node& pNode, ReadContext& pCtx) {
    switch (pSlot.Kind) {
        case SlotKind::Text:
            return WireJsonReadText(pNode, *static_cast<std::string*>(pField), pCtx.Mode);
        case SlotKind::Flag:
            return WireJsonReadFlag(pNode, *static_cast<bool*>(pField));
        case SlotKind::Int32:
            return WireJsonReadInteger(pNode, *static_cast<int32_t*>(pField));
        case SlotKind::Int64:
            return WireJsonReadInteger(pNode, *static_cast<int64_t*>(pField));
        case SlotKind::Real:
            return WireJsonReadReal(pNode, *static_cast<double*>(pField));
        case SlotKind::Date:
            return WireJsonReadDate(pNode, *static_cast<DateTime*>(pField));
        case SlotKind::Any:
        case SlotKind::Other:
            break;
    }
    return true;
}

simdjson::dom::parser& WireJsonReader() {
    // One per thread (the service reads requests on several), kept for its buffers.
    static thread_local simdjson::dom::parser parser;
    return parser;
}

}  // namespace

void PrepareKey(FieldSlot& pSlot) {
    if (!pSlot.Name) {  // no text's length is 2^32 - 1
        pSlot = FieldSlot{};
        pSlot.Key[0] = pSlot.Mask[0] = 0xFFFFFFFF;
        return;
    }
    size_t bytes = pSlot.Length + WIRE_JSON_KEY_PREFIX;
    std::vector<unsigned char> form(std::max(bytes, WIRE_JSON_KEY_BYTES), 0);
    std::memcpy(form.data(), &pSlot.Length, WIRE_JSON_KEY_PREFIX);
    std::memcpy(form.data() + WIRE_JSON_KEY_PREFIX, pSlot.Name, pSlot.Length);
    std::memcpy(pSlot.Key, form.data(), WIRE_JSON_KEY_BYTES);
    unsigned char mask[WIRE_JSON_KEY_BYTES];
    for (size_t i = 0; i < WIRE_JSON_KEY_BYTES; ++i) mask[i] = i < bytes ? 0xFF : 0;
    std::memcpy(pSlot.Mask, mask, WIRE_JSON_KEY_BYTES);
    // The last 16 bytes (for a short form, its first 16 again, masked the same).
    pSlot.TailAt = static_cast<uint32_t>(bytes > 16 ? bytes - 16 : 0);
    std::memcpy(pSlot.Tail, form.data() + pSlot.TailAt, 16);
    pSlot.TailMask[0] = pSlot.TailMask[1] = ~uint64_t{0};
    if (bytes <= 16) std::memcpy(pSlot.TailMask, pSlot.Mask, 16);
}

namespace {

// The pairs of kind and type that the object reader does not take in place: false when the
// member has the wrong type.
[[gnu::noinline]] bool WireJsonReadOther(const FieldSlot& pSlot, void* pField, const Node& pValue,
                                         ReadContext& pCtx) {
    return pSlot.Kind == SlotKind::Other ? pSlot.Read(pField, pValue, pCtx)
                                         : WireJsonReadSlot(pSlot, pField, pValue, pCtx);
}

}  // namespace

namespace {

// The slot a member's name is, from the one after pNext's predecessor (records are written in
// field order) or else any; WIRE_JSON_NO_SLOT for a name not the record's.
inline size_t WireJsonSlotOf(const FieldTable& pTable, const unsigned char* pKey, size_t pNext) {
    if (WireJsonIsSlot(pTable.Slots[pNext], pKey)) [[likely]]
        return pNext;
    return WireJsonScanSlots(pTable, pKey);
}

// The slots (not of type any) that the members from pFirst to pStop on the tape are.
[[gnu::noinline]] void WireJsonSlotsSeen(const uint64_t* pTape, const unsigned char* pStrings,
                                         const FieldTable& pTable, size_t pFirst, size_t pStop,
                                         uint64_t pSeen[2]) {
    size_t next = 0;
    for (size_t i = pFirst; i < pStop; i = WireJsonAfter(pTape, i + 1)) {
        size_t index = WireJsonSlotOf(pTable, pStrings + (pTape[i] & WIRE_JSON_PAYLOAD), next);
        if (index == WIRE_JSON_NO_SLOT) continue;
        next = index + 1;
        if (pTable.Slots[index].Kind != SlotKind::Any) pSeen[index >> 6] |= uint64_t{1} << (index & 63);
    }
}

}  // namespace

bool ReadObjectNode(const Node& pValue, void* pRecord, const FieldTable& pTable, ReadContext& pCtx,
                    size_t* pMatched) {
    const uint64_t* tape = pValue.Tape;
    const unsigned char* strings = pValue.Strings;
    uint64_t word = tape[pValue.Index];
    if (static_cast<char>(word >> 56) != '{') return false;
    if (pTable.Count > 128) {
        pCtx.Retry = true;
        return true;
    }
    // A member given twice counts by its last value in the reference reader: while the members
    // come in field order (each past 'high'), none can be; from the first that does not on, the
    // slots read are kept in 'seen' and 'high' stays past them all. Few values stay live in the
    // loop, so that they stay in registers across its calls.
    const FieldSlot* next = pTable.Slots;
    const FieldSlot* high = pTable.Slots;
    const FieldSlot* const keepSeen = pTable.Slots + pTable.Count + 1;
    uint64_t seen[2] = {0, 0};
    auto* base = static_cast<unsigned char*>(pRecord);
    const uint64_t* first = tape + pValue.Index + 1;
    const uint64_t* end = tape + (static_cast<uint32_t>(word) - 1);  // the closing word
    for (const uint64_t* p = first; p < end;) {
        const uint64_t* member = p;
        const unsigned char* key = strings + (p[0] & WIRE_JSON_PAYLOAD);
        const uint64_t valueWord = p[1];
        const char type = static_cast<char>(valueWord >> 56);
        // Branches, not a lookup: the next member's loads need not wait for this value's word.
        if (type == '"') [[likely]]
            p += 2;
        else if (type == 'l' || type == 'u' || type == 'd')
            p += 3;
        else if (type == '{' || type == '[')
            p = tape + static_cast<uint32_t>(valueWord);
        else
            p += 2;
        const FieldSlot* slot = next;
        if (!WireJsonIsSlot(*slot, key)) [[unlikely]] {
            size_t index = WireJsonScanSlots(pTable, key);
            if (index == WIRE_JSON_NO_SLOT) continue;
            slot = pTable.Slots + index;
        }
        next = slot + 1;
        if (slot < high) [[unlikely]] {
            if (slot->Kind == SlotKind::Any) continue;  // never read
            if (high != keepSeen) {
                WireJsonSlotsSeen(tape, strings, pTable, static_cast<size_t>(first - tape),
                                  static_cast<size_t>(member - tape), seen);
                high = keepSeen;
            }
            size_t index = static_cast<size_t>(slot - pTable.Slots);
            uint64_t bit = uint64_t{1} << (index & 63);
            if (seen[index >> 6] & bit) {
                pCtx.Retry = true;
                break;
            }
            seen[index >> 6] |= bit;
        } else {
            high = slot + 1;
        }
        void* field = base + slot->Offset;
        // Most members; bitwise tests, so that the kind and type make one branch, not two.
        if ((slot->Kind == SlotKind::Text) & (type == '"')) [[likely]] {
            const unsigned char* text = strings + (valueWord & WIRE_JSON_PAYLOAD);
            uint32_t length;
            std::memcpy(&length, text, sizeof length);
            if ((length == 0) & slot->EmptyDefault) continue;  // already so
            static_cast<std::string*>(field)->assign(reinterpret_cast<const char*>(text + sizeof length),
                                                     length);
            continue;
        }
        if (slot->Kind == SlotKind::Any || type == 'n') continue;  // never read; null leaves the default
        if (type == 'l') {
            int64_t v;
            std::memcpy(&v, member + 2, sizeof v);
            if (slot->Kind == SlotKind::Int32 && v >= std::numeric_limits<int32_t>::min() &&
                v <= std::numeric_limits<int32_t>::max()) {
                *static_cast<int32_t*>(field) = static_cast<int32_t>(v);
                continue;
            }
            if (slot->Kind == SlotKind::Int64) {
                *static_cast<int64_t*>(field) = v;
                continue;
            }
        } else if ((type == 't' || type == 'f') && slot->Kind == SlotKind::Flag) {
            *static_cast<bool*>(field) = type == 't';
            continue;
        }
        if (!WireJsonReadOther(*slot, field, Node{tape, strings, static_cast<size_t>(member + 1 - tape)},
                               pCtx))
            pCtx.FastWrongType();
        if (pCtx.Retry) break;
    }
    // Every member matched moves 'high' past its slot, or finds it there already.
    if (pMatched && high != pTable.Slots) ++*pMatched;
    return true;
}

bool ReadArrayNode(const Node& pValue, void* pList, void (*pStart)(void* pList, size_t pCount),
                   void (*pItem)(void* pList, const Node* pItem, ReadContext& pCtx), ReadContext& pCtx) {
    const uint64_t* tape = pValue.Tape;
    uint64_t word = tape[pValue.Index];
    if (static_cast<char>(word >> 56) != '[') return false;
    size_t end = static_cast<uint32_t>(word) - 1;
    size_t count = static_cast<size_t>((word >> 32) & 0xFFFFFF);
    if (count == 0xFFFFFF) {  // saturated: count them
        count = 0;
        for (size_t i = pValue.Index + 1; i < end; i = WireJsonAfter(tape, i)) ++count;
    }
    pStart(pList, count);
    for (size_t i = pValue.Index + 1; i < end; i = WireJsonAfter(tape, i)) {
        Node item{tape, pValue.Strings, i};
        pItem(pList, WireJsonTypeAt(item) == 'n' ? nullptr : &item, pCtx);
        if (pCtx.Retry) return true;
    }
    return true;
}

bool ReadLeaf(const Node& pValue, std::string& pOut, ReadContext& pCtx) {
    return WireJsonReadText(pValue, pOut, pCtx.Mode);
}
bool ReadLeaf(const Node& pValue, bool& pOut, ReadContext&) {
    return WireJsonReadFlag(pValue, pOut);
}
bool ReadLeaf(const Node& pValue, int32_t& pOut, ReadContext&) {
    return WireJsonReadInteger(pValue, pOut);
}
bool ReadLeaf(const Node& pValue, int64_t& pOut, ReadContext&) {
    return WireJsonReadInteger(pValue, pOut);
}
bool ReadLeaf(const Node& pValue, double& pOut, ReadContext&) {
    return WireJsonReadReal(pValue, pOut);
}
bool ReadLeaf(const Node& pValue, DateTime& pOut, ReadContext&) {
    return WireJsonReadDate(pValue, pOut);
}

FastRead ReadTextFast(WireText pText, void* pRecord, const FieldTable& pTable, ReadContext& pCtx,
                      size_t& pMatched, size_t& pMembers) {
    simdjson::dom::parser& parser = WireJsonReader();
    simdjson::dom::element root;
    std::string_view text = pText.Text();
    bool padded = pText.Spare() >= simdjson::SIMDJSON_PADDING;  // else the parser copies it first
    if (parser.parse(text.data(), text.size(), !padded).get(root) != simdjson::SUCCESS) return FastRead::Retry;
    if (!root.is_object()) return FastRead::NotObject;
    Node node{parser.doc.tape.get(), parser.doc.string_buf.get(), 1};  // the root value follows the root word
    if (WireJsonTypeAt(node) != '{') return FastRead::Retry;
    pMembers = static_cast<size_t>((node.Tape[1] >> 32) & 0xFFFFFF);
    ReadObjectNode(node, pRecord, pTable, pCtx, &pMatched);
    // The parser keeps buffers of some ten times the largest text it has read: not for a rare
    // large one.
    constexpr size_t KEPT_TEXT_BYTES = size_t{1} << 20;
    if (text.size() > KEPT_TEXT_BYTES) parser = simdjson::dom::parser();
    return pCtx.Retry ? FastRead::Retry : FastRead::Done;
}

}  // namespace Obrin::QELWorld::Wire
