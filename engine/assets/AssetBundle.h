#pragma once
// A loaded bundle: a zip archive in memory with its manifest, handing out assets by name.
// Assets are found by their full name ("sounds/Click.ogg") or, when only one asset matches, by
// that name, the file name or the file name without extension, ignoring case ("click",
// "click.ogg"). Main thread only, like everything that uses it.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/RgbaImage.h"
#include "engine/assets/SpriteAtlas.h"

namespace Engine {

class AssetBundle {
public:
    ~AssetBundle();
    AssetBundle(const AssetBundle&) = delete;
    AssetBundle& operator=(const AssetBundle&) = delete;

    // A bundle from the bytes of a bundle file; null with a message naming what is wrong when
    // the bytes are no zip archive, the manifest is missing or broken, or a listed asset or
    // atlas is missing or broken.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> pBytes, std::string* pError);
    // The file is mapped, not read: only the entries taken from it are ever brought into memory
    // (a bundle's unused pages and clips stay on disk), and only while they are read: what a
    // lookup hands out is a copy, and the mapped pages leave the resident set once it is made.
    // Bundle files are replaced by renaming a new file over them, so a mapped one never changes.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& pPath, std::string* pError);

    std::string Name() const { return _name; }
    bool IsLoaded() const { return _archive != nullptr; }
    // Lets go of the archive: later lookups find nothing. Everything already taken from the
    // bundle is a copy (or a shared atlas) and stays usable whatever pUnloadAllLoadedObjects says.
    void Unload(bool pUnloadAllLoadedObjects = false);

    std::vector<std::string> GetAllAssetNames() const;
    bool Contains(const std::string& pName) const;
    std::optional<std::vector<uint8_t>> LoadBytes(const std::string& pName) const;
    std::optional<std::string> LoadText(const std::string& pName) const;
    // A picture asset decoded to RGBA pixels.
    std::optional<RgbaImage> LoadImage(const std::string& pName) const;

    std::vector<std::string> GetAtlasNames() const;
    // The atlas stored under that name ("Common"), or null.
    std::shared_ptr<const SpriteAtlas> GetSpriteAtlas(const std::string& pName) const;

private:
    AssetBundle() = default;
    bool Open(std::vector<uint8_t> pBytes, std::string* pError);
    bool OpenMapped(const std::string& pPath, std::string* pError);
    bool OpenArchive(const uint8_t* pData, size_t pSize, std::string* pError);
    std::optional<std::string> Resolve(const std::string& pName) const;
    std::optional<std::vector<uint8_t>> ReadEntry(const std::string& pEntry, std::string* pError) const;
    void DropMappedPages() const;

    std::string _name;
    std::vector<uint8_t> _bytes;  // the archive reads from here, or from the mapping
    void* _mapped = nullptr;
    size_t _mappedSize = 0;
    void* _archive = nullptr;
    std::vector<std::string> _assets;
    std::map<std::string, std::shared_ptr<const SpriteAtlas>> _atlases;
};

}  // namespace Engine
