#pragma once
// Stored preferences: int, float and text values by key, kept in memory and written to one JSON
// file by Save (atomically: temporary file, sync, rename). Main thread only.
//
// Until SetFile names a file the values live in memory only. A file that cannot be read as
// preferences counts as empty; it stays untouched until a change is saved, and then it is kept
// beside the new file as "<file>.damaged" rather than lost. Reading the file first removes the
// temporary files that saves killed midway left beside it.
#include <string>

namespace Engine {

class PlayerPrefs {
public:
    // Chooses the file, saving pending changes to the previous one first; it is read on the
    // next access. "" keeps values in memory only.
    static void SetFile(const std::string& pPath);
    static const std::string& File();

    // A value of another kind under the key reads as the default.
    static int GetInt(const std::string& pKey, int pDefault = 0);
    static float GetFloat(const std::string& pKey, float pDefault = 0.0f);
    static std::string GetString(const std::string& pKey, const std::string& pDefault = "");
    static void SetInt(const std::string& pKey, int pValue);
    static void SetFloat(const std::string& pKey, float pValue);
    static void SetString(const std::string& pKey, const std::string& pValue);

    static bool HasKey(const std::string& pKey);
    static void DeleteKey(const std::string& pKey);
    static void DeleteAll();

    // Writes the values when they changed since the last read or save. False when the write
    // failed (the values stay in memory and the next Save tries again) or no file is named.
    static bool Save();
    // Whether the file read could not be understood (and no save has replaced it yet).
    static bool FileWasDamaged();
};

}  // namespace Engine
