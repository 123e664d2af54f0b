/*
 * Keeps text values in a map and mirrors them to one encrypted file. Reads and changes first go
 * through EnsureLoaded, which decrypts the file once; a change then goes through Persist, which
 * seals the whole map again under the key that LoadKey fetched or made. The file holds MAGIC, a
 * nonce, then the authenticated cipher text of a JSON object. SetFile wipes key, values and flags,
 * so the next access starts over with the new file.
 */
#include "engine/store/ProtectedStore.h"

#include <sodium.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <vector>

#include "engine/core/Log.h"
#include "engine/store/AtomicFile.h"

namespace Engine {
namespace {

constexpr char MAGIC[8] = {'Q', 'E', 'L', 'P', 'S', 'v', '1', '\0'};
// 8 bytes of MAGIC and a 24-byte nonce make 32; the cipher text starts there.
constexpr size_t HEADER_SIZE = sizeof MAGIC + crypto_secretbox_NONCEBYTES;
static_assert(crypto_secretbox_KEYBYTES == 32, "the key buffer holds a secretbox key");

bool SodiumReady() {
    // sodium_init gives 0 on success, 1 when already initialised and -1 on failure; the static
    // keeps that one result for later calls.
    static const bool READY = sodium_init() >= 0;
    return READY;
}

bool Exists(const std::string& pPath) {
    std::error_code error;
    return std::filesystem::exists(pPath, error);
}

// The rename replaces an earlier ".damaged" file, so only the latest is kept; an error is ignored.
void KeepAside(const std::string& pPath) {
    std::error_code error;
    if (Exists(pPath)) std::filesystem::rename(pPath, pPath + ".damaged", error);
}

// The key file is for the user alone; a looser mode (copied in by hand, say) is tightened.
void RestrictToOwner(const std::string& pPath) {
    // 077 picks the group and other bits: 0644 leaves 044 and is tightened, 0400 leaves 0 and
    // stays as it is.
    struct stat info {};
    if (::stat(pPath.c_str(), &info) == 0 && (info.st_mode & 077) != 0) ::chmod(pPath.c_str(), 0600);
}

}  // namespace

ProtectedStore::ProtectedStore(std::string pFile) : _file(std::move(pFile)) {}

ProtectedStore::~ProtectedStore() {
    Wipe();
}

ProtectedStore& ProtectedStore::Default() {
    static ProtectedStore store;
    return store;
}

void ProtectedStore::SetFile(const std::string& pFile) {
    // The key file is named after the store, so the old key must go with the old values.
    Wipe();
    _file = pFile;
}

void ProtectedStore::Wipe() {
    sodium_memzero(_key, sizeof _key);
    _hasKey = false;
    _values.clear();
    _loaded = false;
    _unreadable = false;
}

// With pCreate false a missing or wrongly sized key file is only reported, which lets reading
// leave the disk alone. With true a new key is made, so the caller must have checked SodiumReady
// first, as Persist does.
bool ProtectedStore::LoadKey(bool pCreate) {
    if (_hasKey) return true;
    std::string keyFile = KeyFile();
    if (auto bytes = AtomicFile::Read(keyFile)) {
        if (bytes->size() == sizeof _key) {
            std::memcpy(_key, bytes->data(), sizeof _key);
            sodium_memzero(bytes->data(), bytes->size());
            RestrictToOwner(keyFile);
            _hasKey = true;
            return true;
        }
        sodium_memzero(bytes->data(), bytes->size());
        if (!pCreate) return false;
        KeepAside(keyFile);
    }
    if (!pCreate) return false;
    randombytes_buf(_key, sizeof _key);
    std::string failure;
    // The key must be on disk before anything is sealed with it; values sealed under a key that
    // was never stored could not be opened after a restart.
    if (!AtomicFile::Write(keyFile, _key, sizeof _key, 0600, true, &failure)) {
        Log::Error("[ProtectedStore] cannot write the key file: " + failure);
        sodium_memzero(_key, sizeof _key);
        return false;
    }
    _hasKey = true;
    return true;
}

void ProtectedStore::EnsureLoaded() {
    if (_loaded) return;
    // Set before reading, so a failed read is not repeated on each access; only Wipe clears it.
    _loaded = true;
    _values.clear();
    _unreadable = false;
    if (_file.empty()) return;
    // A write killed midway left its temporary file beside the store or the key: encrypted
    // credentials, or the key itself, that nothing would ever remove.
    int removed = AtomicFile::RemoveLeftovers(_file) + AtomicFile::RemoveLeftovers(KeyFile());
    if (removed > 0)
        Log::Info("[ProtectedStore] removed " + std::to_string(removed) + " unfinished write(s)");
    if (!Exists(_file)) return;

    auto sealed = AtomicFile::Read(_file);
    // The shortest accepted file is 32 + 16 = 48 bytes, which also keeps the size subtractions
    // below from wrapping. LoadKey comes last, so the key is read only for a file that looks
    // right.
    bool ok = SodiumReady() && sealed && sealed->size() >= HEADER_SIZE + crypto_secretbox_MACBYTES &&
              std::memcmp(sealed->data(), MAGIC, sizeof MAGIC) == 0 && LoadKey(false);
    if (ok) {
        const unsigned char* nonce = sealed->data() + sizeof MAGIC;
        const unsigned char* cipher = sealed->data() + HEADER_SIZE;
        size_t cipherSize = sealed->size() - HEADER_SIZE;
        std::vector<unsigned char> plain(cipherSize - crypto_secretbox_MACBYTES);
        // The authentication tag is checked here: a wrong key or a changed byte gives a nonzero
        // result.
        ok = crypto_secretbox_open_easy(plain.data(), cipher, cipherSize, nonce, _key) == 0;
        if (ok) {
            // With exceptions off, bad JSON yields a discarded value, which is not an object and
            // so counts as unreadable.
            nlohmann::json root = nlohmann::json::parse(plain.begin(), plain.end(), nullptr, false);
            ok = root.is_object();
            if (ok)
                for (const auto& [key, value] : root.items())
                    if (value.is_string()) _values[key] = value.get<std::string>();
        }
        sodium_memzero(plain.data(), plain.size());
    }
    if (!ok) {
        _values.clear();
        _unreadable = true;
        Log::Warning("[ProtectedStore] the protected store cannot be read; it reads as empty");
    }
}

bool ProtectedStore::Persist() {
    if (_file.empty()) return true;
    if (!SodiumReady()) {
        Log::Error("[ProtectedStore] libsodium is not available");
        return false;
    }
    // Moved away before the write below would replace it; clearing the flag keeps the next change
    // from moving the new file too.
    if (_unreadable) {
        KeepAside(_file);
        _unreadable = false;
    }
    if (!LoadKey(true)) return false;

    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : _values) root[key] = value;
    // Invalid UTF-8 becomes the replacement character here; the strict handler would throw.
    std::string plain = root.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);

    std::vector<unsigned char> sealed(HEADER_SIZE + crypto_secretbox_MACBYTES + plain.size());
    std::memcpy(sealed.data(), MAGIC, sizeof MAGIC);
    unsigned char* nonce = sealed.data() + sizeof MAGIC;
    // The key is reused for each write, so the nonce must be new each time; it is stored in the
    // clear because opening needs it.
    randombytes_buf(nonce, crypto_secretbox_NONCEBYTES);
    crypto_secretbox_easy(sealed.data() + HEADER_SIZE, reinterpret_cast<const unsigned char*>(plain.data()),
                          plain.size(), nonce, _key);
    sodium_memzero(plain.data(), plain.size());

    std::string failure;
    if (!AtomicFile::Write(_file, sealed.data(), sealed.size(), 0600, true, &failure)) {
        Log::Error("[ProtectedStore] cannot write the protected store: " + failure);
        return false;
    }
    return true;
}

std::optional<std::string> ProtectedStore::Get(const std::string& pKey) {
    EnsureLoaded();
    auto at = _values.find(pKey);
    if (at == _values.end()) return std::nullopt;
    return at->second;
}

bool ProtectedStore::Set(const std::string& pKey, const std::string& pValue) {
    EnsureLoaded();
    // Persist writes the whole map, so without the load above the other stored keys would be lost.
    _values[pKey] = pValue;
    return Persist();
}

bool ProtectedStore::Delete(const std::string& pKey) {
    EnsureLoaded();
    if (_values.erase(pKey) == 0) return true;
    return Persist();
}

bool ProtectedStore::DeleteAll() {
    EnsureLoaded();
    // An unreadable file also shows an empty map, but it still has to be set aside and replaced by
    // an empty store.
    if (_values.empty() && !_unreadable) return true;
    _values.clear();
    return Persist();
}

}  // namespace Engine
