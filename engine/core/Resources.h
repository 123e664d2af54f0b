#pragma once
// Resources loaded by path from the data folder ("Data/AppSettings" -> <data>/Data/AppSettings.json).
#include <optional>
#include <string>

#include "engine/core/Props.h"

namespace Engine {

class Resources {
public:
    static void SetDataFolder(const std::string& pFolder) { _folder = pFolder; }
    static const std::string& DataFolder() { return _folder; }
    // The file path of a resource; pExtension defaults to ".json".
    static std::string FilePath(const std::string& pPath, const std::string& pExtension = ".json");
    static bool Exists(const std::string& pPath);
    static std::optional<std::string> LoadText(const std::string& pPath, std::string* pError = nullptr);
    // A JSON resource; nullopt with a message naming the path when missing or malformed.
    static std::optional<Props> LoadProps(const std::string& pPath, std::string* pError = nullptr);

private:
    static inline std::string _folder = "data";
};

}  // namespace Engine
