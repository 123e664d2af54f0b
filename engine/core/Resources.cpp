/*
 * Maps resource paths to files under the data folder and reads them as text or JSON. LoadProps
 * builds on LoadText and hands its result to Props::Parse; both report failure as nullopt and fill
 * pError when the caller gave one.
 */
#include "engine/core/Resources.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace Engine {

std::string Resources::FilePath(const std::string& pPath, const std::string& pExtension) {
    return _folder + "/" + pPath + pExtension;
}

bool Resources::Exists(const std::string& pPath) {
    // With an error_code a failing file query yields false where it would otherwise throw.
    std::error_code ec;
    return std::filesystem::is_regular_file(FilePath(pPath), ec);
}

std::optional<std::string> Resources::LoadText(const std::string& pPath, std::string* pError) {
    // Resource paths are the app's own names; refuse anything that would climb out of the folder.
    if (pPath.find("..") != std::string::npos) {
        if (pError) *pError = "invalid resource path '" + pPath + "'";
        return std::nullopt;
    }
    // Binary mode keeps line endings as they are in the file.
    std::ifstream in(FilePath(pPath), std::ios::binary);
    if (!in) {
        if (pError) *pError = "resource not found: '" + pPath + "' (" + FilePath(pPath) + ")";
        return std::nullopt;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::optional<Props> Resources::LoadProps(const std::string& pPath, std::string* pError) {
    auto text = LoadText(pPath, pError);
    if (!text) return std::nullopt;
    std::string parseError;
    auto props = Props::Parse(*text, &parseError);
    // LoadText has already written its own message if reading failed, so this one covers parse
    // errors alone.
    if (!props && pError) *pError = "resource '" + pPath + "' is not valid JSON: " + parseError;
    return props;
}

}  // namespace Engine
