#pragma once
// The layout of a bundle file, shared by the writer and the reader. A bundle is a zip archive
// holding "manifest.json":
//   {"format": 1, "name": "common",
//    "assets": ["atlases/Common/0.png", "atlases/Common.json", "click.ogg", ...],
//    "atlases": {"Common": "atlases/Common.json"}}
// Every listed asset is an entry of the archive; each atlas names its frame table, which
// names its pages (see SpriteAtlas). Format 1 pages are PNG; format 2 pages may be QOI
// ("atlases/Common/0.qoi"), which an app that reads only format 1 cannot draw, so it refuses
// the bundle as a whole instead. Both are read.
namespace Engine {

struct BundleFormat {
    static constexpr const char* MANIFEST = "manifest.json";
    static constexpr int VERSION = 2;
    static constexpr int PNG_PAGES_VERSION = 1;  // written while every page is a PNG
    // Bigger single assets are refused rather than allocated on a damaged size field.
    static constexpr unsigned long long MAX_ASSET_BYTES = 512ull * 1024 * 1024;
};

}  // namespace Engine
