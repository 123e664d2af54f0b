#pragma once
// Service settings: defaults, then DIR/settings.json (an object of "key": value), then --set.
#include <map>
#include <string>
#include <vector>

namespace QelServer {

class Settings {
public:
    Settings();  // the defaults
    // Reads an object of key/value pairs; unknown keys are refused. False with pError on failure.
    bool LoadFile(const std::string& pPath, std::string* pError);
    // "key=value"; false for an unknown key or a malformed text.
    bool Assign(const std::string& pAssignment, std::string* pError);
    bool Set(const std::string& pKey, const std::string& pValue, std::string* pError);

    std::string Text(const std::string& pKey) const;
    long long Int(const std::string& pKey) const;
    bool Bool(const std::string& pKey) const;
    const std::map<std::string, std::string>& All() const { return _values; }

private:
    std::map<std::string, std::string> _values;
};

}  // namespace QelServer
