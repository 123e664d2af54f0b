#pragma once
// Writes bundle files: assets and sprite atlases into a zip archive with its manifest. The
// output is the same for the same input (fixed entry times), so rebuilt bundles only change
// when their content does.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/assets/AtlasBuilder.h"

namespace Engine {

class BundleWriter {
public:
    // How atlas pages are stored. QOI decodes several times faster than PNG and is what the
    // app's own bundles use; its pages are named "<n>.qoi" and the bundle is format 2.
    enum class PageForm { Png, Qoi };

    explicit BundleWriter(std::string pName, PageForm pPages = PageForm::Png)
        : _name(std::move(pName)), _pageForm(pPages) {}

    // Asset names are relative paths with "/" between parts; "manifest.json", empty parts,
    // ".." and names used twice are refused.
    bool AddAsset(const std::string& pName, std::vector<uint8_t> pBytes, std::string* pError);
    // The pages (in the writer's page form) and the frame table of a built atlas.
    bool AddAtlas(const BuiltAtlas& pAtlas, std::string* pError);

    std::optional<std::vector<uint8_t>> Build(std::string* pError) const;
    // Builds and writes the file atomically.
    bool WriteFile(const std::string& pPath, std::string* pError) const;

    static bool IsValidAssetName(const std::string& pName);

private:
    struct Entry {
        std::string name;
        std::vector<uint8_t> bytes;
    };
    std::string _name;
    PageForm _pageForm;
    bool _hasQoiPages = false;
    std::vector<Entry> _entries;
    std::vector<std::pair<std::string, std::string>> _atlases;  // atlas name, table asset
};

}  // namespace Engine
