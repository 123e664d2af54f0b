#include "app/messages/WireJson.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace Obrin::QELWorld::Wire {

namespace {

// Length of the valid UTF-8 sequence at p (0 when it is not valid).
size_t Utf8Length(const unsigned char* p, size_t pLeft) {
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

void WriteString(std::string& pOut, std::string_view pText) {
    static const char* HEX = "0123456789abcdef";
    pOut.push_back('"');
    const auto* p = reinterpret_cast<const unsigned char*>(pText.data());
    size_t left = pText.size();
    while (left > 0) {
        unsigned char c = *p;
        if (c >= 0x80) {
            size_t n = Utf8Length(p, left);
            if (n == 0) {
                pOut += "\xEF\xBF\xBD";  // an invalid byte becomes U+FFFD
                ++p;
                --left;
            } else {
                pOut.append(reinterpret_cast<const char*>(p), n);
                p += n;
                left -= n;
            }
            continue;
        }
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
                    pOut += "\\u00";
                    pOut.push_back(HEX[c >> 4]);
                    pOut.push_back(HEX[c & 15]);
                } else {
                    pOut.push_back(static_cast<char>(c));
                }
        }
        ++p;
        --left;
    }
    pOut.push_back('"');
}

void WriteDouble(std::string& pOut, double pValue) {
    if (!std::isfinite(pValue)) pValue = 0;
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, pValue);
    pOut.append(buffer, result.ptr);
}

bool ReadScalar(const Json& pJson, std::string& pOut) {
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

namespace {
template <class I>
bool ReadInteger(const Json& pJson, I& pOut) {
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
        if (!std::isfinite(v) || std::floor(v) != v) return false;
        if (v < static_cast<double>(std::numeric_limits<I>::min()) ||
            v > static_cast<double>(std::numeric_limits<I>::max()))
            return false;
        pOut = static_cast<I>(v);
        return true;
    }
    return false;
}
}  // namespace

bool ReadScalar(const Json& pJson, int32_t& pOut) {
    return ReadInteger(pJson, pOut);
}
bool ReadScalar(const Json& pJson, int64_t& pOut) {
    return ReadInteger(pJson, pOut);
}

bool ReadScalar(const Json& pJson, double& pOut) {
    if (!pJson.is_number()) return false;
    pOut = pJson.get<double>();
    return true;
}

bool ReadScalar(const Json& pJson, bool& pOut) {
    if (!pJson.is_boolean()) return false;
    pOut = pJson.get<bool>();
    return true;
}

void WriteLeaf(std::string& pOut, const std::string& pValue) {
    WriteString(pOut, pValue);
}
void WriteLeaf(std::string& pOut, bool pValue) {
    pOut += pValue ? "true" : "false";
}
void WriteLeaf(std::string& pOut, int32_t pValue) {
    pOut += std::to_string(pValue);
}
void WriteLeaf(std::string& pOut, int64_t pValue) {
    pOut += std::to_string(pValue);
}
void WriteLeaf(std::string& pOut, double pValue) {
    WriteDouble(pOut, pValue);
}
void WriteLeaf(std::string& pOut, const DateTime& pValue) {
    WriteString(pOut, pValue.ToString());
}

bool ReadLeaf(const Json& pJson, std::string& pOut, ReadContext& pCtx) {
    if (pCtx.Mode == ReadMode::Strict && !pJson.is_string()) return false;
    return ReadScalar(pJson, pOut);
}
bool ReadLeaf(const Json& pJson, bool& pOut, ReadContext&) {
    return ReadScalar(pJson, pOut);
}
bool ReadLeaf(const Json& pJson, int32_t& pOut, ReadContext&) {
    return ReadScalar(pJson, pOut);
}
bool ReadLeaf(const Json& pJson, int64_t& pOut, ReadContext&) {
    return ReadScalar(pJson, pOut);
}
bool ReadLeaf(const Json& pJson, double& pOut, ReadContext&) {
    return ReadScalar(pJson, pOut);
}
bool ReadLeaf(const Json& pJson, DateTime& pOut, ReadContext&) {
    if (!pJson.is_string()) return false;
    DateTime::Parse(pJson.get_ref<const std::string&>(), pOut);  // unreadable: the earliest
    return true;
}

const Json* FindMember(const Json& pObject, const char* pName) {
    auto it = pObject.find(pName);
    if (it == pObject.end() || it->is_null()) return nullptr;
    return &*it;
}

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

ParsedObject::ParsedObject() : _json(std::make_unique<Json>()) {}
ParsedObject::~ParsedObject() = default;

bool ParsedObject::Parse(std::string_view pText, std::string* pError) {
    *_json = Json::parse(pText.begin(), pText.end(), nullptr, false);
    if (_json->is_discarded()) {
        if (pError) *pError = "the body is not JSON";
        return false;
    }
    if (!_json->is_object()) {
        if (pError) *pError = "the body is not a JSON object";
        return false;
    }
    return true;
}

bool ParsedObject::HasAnyOf(const std::vector<const char*>& pNames) const {
    if (_json->empty()) return true;
    for (const char* name : pNames)
        if (_json->find(name) != _json->end()) return true;
    return false;
}

void ReportError(const ReadContext& pCtx, std::string* pError) {
    if (pError) *pError = pCtx.Error;
}

}  // namespace Obrin::QELWorld::Wire
