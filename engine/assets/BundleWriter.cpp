/*
 * Collects named assets and writes them, with a manifest, as a zip archive built in memory.
 * AddAtlas turns an atlas into ordinary assets, its encoded pages and its frame table, and
 * remembers which table belongs to it. Build writes the manifest from those lists and can be
 * repeated, as it changes no member. Entry order, times and manifest order are fixed by the input,
 * so the same additions lead to the same archive layout. WriteFile stores the result of Build.
 */
#include "engine/assets/BundleWriter.h"

#include <zip.h>

#include <nlohmann/json.hpp>

#include "engine/assets/BundleFormat.h"
#include "engine/store/AtomicFile.h"

namespace Engine {
namespace {

// 2020-01-01: any fixed time keeps the archive bytes reproducible.
constexpr time_t ENTRY_TIME = 1577836800;

bool EndsWith(const std::string& pText, const std::string& pEnd) {
    return pText.size() >= pEnd.size() && pText.compare(pText.size() - pEnd.size(), pEnd.size(), pEnd) == 0;
}

// Already compressed formats are stored as they are.
bool IsCompressed(const std::string& pName) {
    // The comparison is case-sensitive. QOI pages are not in the list and so are deflated.
    for (const char* end : {".png", ".ogg", ".mp3", ".jpg", ".jpeg", ".opus", ".flac", ".bundle", ".zip"})
        if (EndsWith(pName, end)) return true;
    return false;
}

bool Fail(std::string* pError, const std::string& pWhy) {
    if (pError) *pError = pWhy;
    return false;
}

}  // namespace

// Accepts relative paths with forward slashes: "sounds/click.ogg" passes, while "/a", "a/", "a//b"
// and "../a" do not. The manifest's own name is refused, because Build adds that entry itself.
bool BundleWriter::IsValidAssetName(const std::string& pName) {
    if (pName.empty() || pName == BundleFormat::MANIFEST || pName.front() == '/' || pName.back() == '/')
        return false;
    if (pName.find('\\') != std::string::npos || pName.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // For "a/b" the parts are [0,1) and [2,3); start then becomes 4, past the size of 3, and the
    // loop ends.
    while (start <= pName.size()) {
        size_t end = pName.find('/', start);
        if (end == std::string::npos) end = pName.size();
        std::string part = pName.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    return true;
}

bool BundleWriter::AddAsset(const std::string& pName, std::vector<uint8_t> pBytes, std::string* pError) {
    if (!IsValidAssetName(pName)) return Fail(pError, "invalid asset name \"" + pName + "\"");
    for (const Entry& entry : _entries)
        if (entry.name == pName) return Fail(pError, "asset \"" + pName + "\" is added twice");
    if (pBytes.size() > BundleFormat::MAX_ASSET_BYTES)
        return Fail(pError, "asset \"" + pName + "\" is too large");
    _entries.push_back({pName, std::move(pBytes)});
    return true;
}

bool BundleWriter::AddAtlas(const BuiltAtlas& pAtlas, std::string* pError) {
    const SpriteAtlas& built = pAtlas.atlas;
    if (built.Name().empty()) return Fail(pError, "an atlas needs a name");
    // Pages are matched by index below, so both lists must be equally long.
    if (built.Pages().size() != pAtlas.pages.size())
        return Fail(pError, "atlas " + built.Name() + " lacks pages");
    for (const auto& known : _atlases)
        if (known.first == built.Name()) return Fail(pError, "atlas " + built.Name() + " is added twice");
    bool qoi = _pageForm == PageForm::Qoi;
    // QOI pages carry their own extension, so nothing takes one for a PNG.
    SpriteAtlas atlas(built.Name());
    // Pages are added in their old order, so the page numbers held by the sprites stay valid.
    // "atlases/Common/0.png" becomes "atlases/Common/0.qoi".
    for (const std::string& page : built.Pages())
        atlas.AddPage(qoi && EndsWith(page, ".png") ? page.substr(0, page.size() - 4) + ".qoi" : page);
    for (const std::string& sprite : built.GetSpriteNames()) atlas.AddSprite(*built.GetSprite(sprite));
    for (size_t i = 0; i < pAtlas.pages.size(); ++i) {
        std::string why;
        auto bytes = qoi ? RgbaImage::EncodeQoi(pAtlas.pages[i], &why) : RgbaImage::EncodePng(pAtlas.pages[i], &why);
        if (!bytes) return Fail(pError, "atlas " + atlas.Name() + ": " + why);
        if (!AddAsset(atlas.Pages()[i], std::move(*bytes), pError)) return false;
        // Set once a QOI page has really been added and never reset: one such page raises the
        // format of the whole bundle, while an atlas without pages does not.
        _hasQoiPages = _hasQoiPages || qoi;
    }
    std::string table = atlas.ToJson();
    std::string tableName = AtlasBuilder::TableAssetName(atlas.Name());
    if (!AddAsset(tableName, std::vector<uint8_t>(table.begin(), table.end()), pError)) return false;
    // Registered only after its pages and table are in, so the manifest names no atlas whose table
    // was refused.
    _atlases.emplace_back(atlas.Name(), tableName);
    return true;
}

std::optional<std::vector<uint8_t>> BundleWriter::Build(std::string* pError) const {
    if (_name.empty()) {
        Fail(pError, "a bundle needs a name");
        return std::nullopt;
    }
    // A bundle of PNG pages stays format 1, which every app reads.
    int format = _hasQoiPages ? BundleFormat::VERSION : BundleFormat::PNG_PAGES_VERSION;
    // The ordered type keeps keys in the order they are added, so the manifest text does not
    // depend on sorting.
    nlohmann::ordered_json manifest = {{"format", format}, {"name", _name}};
    manifest["assets"] = nlohmann::ordered_json::array();
    for (const Entry& entry : _entries) manifest["assets"].push_back(entry.name);
    manifest["atlases"] = nlohmann::ordered_json::object();
    for (const auto& [atlas, table] : _atlases) manifest["atlases"][atlas] = table;
    std::string manifestText = manifest.dump(1, '\t', false, nlohmann::json::error_handler_t::replace) + "\n";

    zip_error_t error;
    zip_error_init(&error);
    // An empty buffer that libzip grows as it writes; no temporary file is involved.
    zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_t* archive = target ? zip_open_from_source(target, ZIP_TRUNCATE, &error) : nullptr;
    if (!archive) {
        if (target) zip_source_free(target);
        Fail(pError, std::string("cannot start the archive: ") + zip_error_strerror(&error));
        zip_error_fini(&error);
        return std::nullopt;
    }
    // zip_close and zip_discard give up the archive's hold on the target. This extra reference
    // keeps it alive, and every way out below has to release it.
    zip_source_keep(target);  // read back after zip_close

    bool ok = true;
    auto add = [&](const std::string& pName, const void* pData, size_t pSize) {
        // After the first failure the remaining calls do nothing, so the first message is the one
        // reported.
        if (!ok) return;
        // Nothing is copied here: libzip reads the data during zip_close, so manifestText and
        // _entries must stay unchanged until then.
        zip_source_t* source = zip_source_buffer(archive, pData, pSize, 0);
        zip_int64_t index = source ? zip_file_add(archive, pName.c_str(), source, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The archive owns the source only once it has been added; before that it must be
            // freed here.
            if (source) zip_source_free(source);
            ok = Fail(pError, "cannot add " + pName + ": " + zip_strerror(archive));
            return;
        }
        zip_uint64_t entry = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, entry, IsCompressed(pName) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(archive, entry, ENTRY_TIME, 0);
    };
    add(BundleFormat::MANIFEST, manifestText.data(), manifestText.size());
    for (const Entry& entry : _entries) add(entry.name, entry.bytes.data(), entry.bytes.size());
    if (!ok) {
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    }
    // The entries are compressed and written here. A failed close leaves the archive open, so it
    // still has to be discarded.
    if (zip_close(archive) != 0) {
        Fail(pError, std::string("cannot finish the archive: ") + zip_strerror(archive));
        zip_discard(archive);
        zip_source_free(target);
        return std::nullopt;
    }

    std::vector<uint8_t> bytes;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_open(target) == 0) {
        if (zip_source_stat(target, &stat) == 0 && (stat.valid & ZIP_STAT_SIZE)) {
            bytes.resize(stat.size);
            zip_int64_t got = bytes.empty() ? 0 : zip_source_read(target, bytes.data(), bytes.size());
            // A short read clears the buffer, so the test for empty bytes below covers every
            // failure of reading back. A good archive is never empty, since it holds at least the
            // manifest.
            if (got < 0 || static_cast<zip_uint64_t>(got) != stat.size) bytes.clear();
        }
        zip_source_close(target);
    }
    zip_source_free(target);
    if (bytes.empty()) {
        Fail(pError, "cannot read the finished archive");
        return std::nullopt;
    }
    return bytes;
}

bool BundleWriter::WriteFile(const std::string& pPath, std::string* pError) const {
    // The archive is complete in memory before the path is touched, so a failed build leaves an
    // existing file as it was.
    auto bytes = Build(pError);
    if (!bytes) return false;
    return AtomicFile::Write(pPath, bytes->data(), bytes->size(), 0644, false, pError);
}

}  // namespace Engine
