/*
 * Keeps int, float and string settings in one process-wide state and stores them as a JSON object.
 * The file is read on the first access that needs the values, not when its path is set. Changes
 * stay in memory and set a dirty flag; they reach the disk through Save, which SetFile also calls
 * when it switches away from a file with unsaved changes.
 */
#include "engine/store/PlayerPrefs.h"

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

#include "engine/core/Log.h"
#include "engine/store/AtomicFile.h"

namespace Engine {
namespace {

using Value = std::variant<int, float, std::string>;

// dirty means the values have changes not yet saved. damaged means the file exists but did not
// yield a JSON object, which makes Save move it aside before writing.
struct State {
    std::string file;
    std::map<std::string, Value> values;
    bool loaded = false;
    bool dirty = false;
    bool damaged = false;
    bool warnedNoFile = false;
};

State& Prefs() {
    static State state;
    return state;
}

// Reads the named file into the values; a damaged file leaves them empty.
void Load(State& pState) {
    // Set before anything can return early, so a missing or damaged file is not read again on
    // every access.
    pState.loaded = true;
    pState.values.clear();
    pState.dirty = false;
    pState.damaged = false;
    if (pState.file.empty()) return;
    // A save killed mid-write left its temporary copy of the values beside the file.
    if (int removed = AtomicFile::RemoveLeftovers(pState.file))
        Log::Info("[PlayerPrefs] removed " + std::to_string(removed) + " unfinished save(s)");
    std::error_code error;
    if (!std::filesystem::exists(pState.file, error)) return;
    auto bytes = AtomicFile::Read(pState.file);
    // With exceptions turned off, bad text parses to a discarded value, the same result as a
    // failed read. The object test below catches both, and also valid JSON of another kind, such
    // as an array.
    nlohmann::json root = bytes ? nlohmann::json::parse(bytes->begin(), bytes->end(), nullptr, false)
                                : nlohmann::json(nlohmann::json::value_t::discarded);
    if (!root.is_object()) {
        pState.damaged = true;
        Log::Warning("[PlayerPrefs] unreadable preferences file, starting empty: " + pState.file);
        return;
    }
    for (const auto& [key, value] : root.items()) {
        // Tested first because is_number_integer is true for unsigned numbers too. Numbers outside
        // int are skipped rather than wrapped: 2147483647 is kept, 2147483648 is not. Booleans,
        // nulls, arrays and nested objects are skipped as well, so the next save that writes the
        // file drops them.
        if (value.is_number_unsigned()) {
            auto number = value.get<uint64_t>();
            if (number <= static_cast<uint64_t>(std::numeric_limits<int>::max()))
                pState.values[key] = static_cast<int>(number);
        } else if (value.is_number_integer()) {
            auto number = value.get<int64_t>();
            if (number >= std::numeric_limits<int>::min() && number <= std::numeric_limits<int>::max())
                pState.values[key] = static_cast<int>(number);
        } else if (value.is_number_float()) {
            pState.values[key] = static_cast<float>(value.get<double>());
        } else if (value.is_string()) {
            pState.values[key] = value.get<std::string>();
        }
    }
}

State& Loaded() {
    State& state = Prefs();
    if (!state.loaded) Load(state);
    return state;
}

template <class T>
T Get(const std::string& pKey, T pDefault) {
    State& state = Loaded();
    auto at = state.values.find(pKey);
    if (at == state.values.end()) return pDefault;
    // The stored type must match exactly, with no conversion: after SetInt of 3, GetFloat on that
    // key returns the default.
    const T* value = std::get_if<T>(&at->second);
    return value ? *value : pDefault;
}

void Set(const std::string& pKey, Value pValue) {
    State& state = Loaded();
    state.values[pKey] = std::move(pValue);
    state.dirty = true;
}

// Floats are written as doubles, so 2 becomes 2.0 and loads back as a float instead of an int. NaN
// and infinity have no JSON form and are stored as 0.0.
std::string Serialize(const State& pState) {
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : pState.values) {
        if (const int* number = std::get_if<int>(&value))
            root[key] = *number;
        else if (const float* real = std::get_if<float>(&value))
            root[key] =
                std::isfinite(*real) ? nlohmann::json(static_cast<double>(*real)) : nlohmann::json(0.0);
        else
            root[key] = std::get<std::string>(value);
    }
    // Text that is not valid UTF-8 is stored with replacement characters instead of failing.
    return root.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

}  // namespace

void PlayerPrefs::SetFile(const std::string& pPath) {
    State& state = Prefs();
    // Must run before the path changes, since Save writes to state.file. Setting the same path
    // again skips the save: unsaved changes are dropped and the file is read afresh on next use.
    if (state.loaded && state.dirty && !state.file.empty() && pPath != state.file) Save();
    state.file = pPath;
    state.loaded = false;
    state.values.clear();
    state.dirty = false;
    state.damaged = false;
}

const std::string& PlayerPrefs::File() {
    return Prefs().file;
}

int PlayerPrefs::GetInt(const std::string& pKey, int pDefault) {
    return Get<int>(pKey, pDefault);
}
float PlayerPrefs::GetFloat(const std::string& pKey, float pDefault) {
    return Get<float>(pKey, pDefault);
}
std::string PlayerPrefs::GetString(const std::string& pKey, const std::string& pDefault) {
    return Get<std::string>(pKey, pDefault);
}

void PlayerPrefs::SetInt(const std::string& pKey, int pValue) {
    Set(pKey, pValue);
}
void PlayerPrefs::SetFloat(const std::string& pKey, float pValue) {
    Set(pKey, pValue);
}
void PlayerPrefs::SetString(const std::string& pKey, const std::string& pValue) {
    Set(pKey, pValue);
}

bool PlayerPrefs::HasKey(const std::string& pKey) {
    return Loaded().values.count(pKey) != 0;
}

void PlayerPrefs::DeleteKey(const std::string& pKey) {
    State& state = Loaded();
    // Deleting an absent key leaves the state unchanged, so it does not cause a write.
    if (state.values.erase(pKey) != 0) state.dirty = true;
}

void PlayerPrefs::DeleteAll() {
    State& state = Loaded();
    // A damaged file loads as no values, so the flag is needed as well; without it, Save would see
    // nothing to do and leave the damaged file in place.
    if (!state.values.empty() || state.damaged) state.dirty = true;
    state.values.clear();
}

bool PlayerPrefs::Save() {
    State& state = Loaded();
    if (state.file.empty()) {
        if (!state.warnedNoFile)
            Log::Warning("[PlayerPrefs] no preferences file is set; values are kept in memory only");
        // Limits the warning to once per process; SetFile does not reset it.
        state.warnedNoFile = true;
        return false;
    }
    if (!state.dirty) return true;
    if (state.damaged) {
        // Kept for inspection instead of being overwritten.
        std::error_code error;
        std::filesystem::rename(state.file, state.file + ".damaged", error);
    }
    std::string failure;
    // Mode 0600 lets only the file's owner read or write it. On failure dirty stays set, so a
    // later Save tries again.
    if (!AtomicFile::Write(state.file, Serialize(state), 0600, true, &failure)) {
        Log::Error("[PlayerPrefs] save failed: " + failure);
        return false;
    }
    state.dirty = false;
    state.damaged = false;
    return true;
}

bool PlayerPrefs::FileWasDamaged() {
    // May trigger the first load. The answer returns to false after a save that writes the file.
    return Loaded().damaged;
}

}  // namespace Engine
