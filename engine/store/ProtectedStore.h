#pragma once
// Protected storage for credentials: text values by key, encrypted with libsodium's secretbox
// under a per-installation key. The key lives in "<file>.key", readable by the user alone
// (mode 0600); the values in <file>. Every change is written at once (atomically, synced).
// A missing, damaged or foreign file reads as no value; the next change starts a fresh store
// and keeps the unreadable one as "<file>.damaged". Values never reach the log. Opening the file
// first removes the temporary files (encrypted values, or the key) that killed writes left beside
// it and its key file.
#include <map>
#include <optional>
#include <string>

namespace Engine {

class ProtectedStore {
public:
    // "" keeps values in memory only until SetFile names a file.
    explicit ProtectedStore(std::string pFile = "");
    ~ProtectedStore();
    ProtectedStore(const ProtectedStore&) = delete;
    ProtectedStore& operator=(const ProtectedStore&) = delete;

    // The app's store; the main loop names its file under the state folder.
    static ProtectedStore& Default();

    // Chooses another file; it is read on the next access.
    void SetFile(const std::string& pFile);
    const std::string& File() const { return _file; }
    std::string KeyFile() const { return _file.empty() ? "" : _file + ".key"; }

    std::optional<std::string> Get(const std::string& pKey);
    bool Has(const std::string& pKey) { return Get(pKey).has_value(); }
    // True once the value is stored on disk (or in memory, without a file).
    bool Set(const std::string& pKey, const std::string& pValue);
    // True when the key is gone from storage afterwards.
    bool Delete(const std::string& pKey);
    bool DeleteAll();

private:
    void EnsureLoaded();
    bool Persist();
    bool LoadKey(bool pCreate);
    void Wipe();

    std::string _file;
    std::map<std::string, std::string> _values;
    unsigned char _key[32] = {};
    bool _hasKey = false;
    bool _loaded = false;
    bool _unreadable = false;
};

}  // namespace Engine
