/*
 * Opens a zip archive from owned bytes or from a file mapping, checks its manifest and serves
 * copies of its entries. Both ways in meet in OpenArchive, which fills the asset list and the
 * parsed atlases, and unloads everything again when a check fails. A later lookup first resolves
 * the given name to one listed asset, then reads and verifies that entry through libzip. The
 * archive reads from the buffer or mapping on demand, so that memory has to outlive the archive
 * handle. After an unload the lists are empty and lookups return nothing.
 */
#include "engine/assets/AssetBundle.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cctype>
#include <nlohmann/json.hpp>
#include <set>

#include "engine/assets/BundleFormat.h"
#include "engine/store/AtomicFile.h"

namespace Engine {
namespace {

// The header keeps the handle as a void pointer, so that its users need not include zip.h.
zip_t* Zip(void* pArchive) {
    return static_cast<zip_t*>(pArchive);
}

std::string Lower(std::string pText) {
    // The lambda takes unsigned char because tolower is undefined for negative values, which plain
    // char can give for bytes above 127.
    std::transform(pText.begin(), pText.end(), pText.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return pText;
}

// "sounds/Click.ogg" -> "click.ogg"
std::string FileName(const std::string& pName) {
    size_t slash = pName.rfind('/');
    return Lower(slash == std::string::npos ? pName : pName.substr(slash + 1));
}

// "sounds/Click.ogg" -> "click"
std::string ShortName(const std::string& pName) {
    std::string file = FileName(pName);
    size_t dot = file.rfind('.');
    // A dot in first place is part of the name, not the start of an extension: ".ogg" stays
    // ".ogg".
    if (dot != std::string::npos && dot > 0) file.resize(dot);
    return file;
}

bool SetError(std::string* pError, const std::string& pWhy) {
    if (pError) *pError = pWhy;
    return false;
}

}  // namespace

AssetBundle::~AssetBundle() {
    // Harmless after an explicit Unload, which leaves the handles null.
    Unload(true);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> pBytes, std::string* pError) {
    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    if (!bundle->Open(std::move(pBytes), pError)) return nullptr;
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& pPath, std::string* pError) {
    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    std::string why;
    if (bundle->OpenMapped(pPath, &why)) return bundle;
    SetError(pError, why);
    return nullptr;
}

bool AssetBundle::OpenMapped(const std::string& pPath, std::string* pError) {
    int fd = ::open(pPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    // A folder can be opened read-only without an error, so the file type is checked as well.
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        if (fd >= 0) ::close(fd);
        return SetError(pError, "bundle file not found: " + pPath);
    }
    size_t size = static_cast<size_t>(info.st_size);
    // The mapping stays valid after the descriptor is closed. Mapping zero bytes is an error in
    // itself, so an empty file skips the call and gets its own message.
    void* mapped = size > 0 ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
    ::close(fd);
    if (size == 0) return SetError(pError, pPath + ": not a bundle: the data is empty");
    if (mapped == MAP_FAILED) return SetError(pError, "cannot read " + pPath);
    // Stored before the archive is opened, so that the Unload on OpenArchive's failure path also
    // removes the mapping.
    _mapped = mapped;
    _mappedSize = size;
    std::string why;
    if (!OpenArchive(static_cast<const uint8_t*>(mapped), size, &why)) return SetError(pError, pPath + ": " + why);
    DropMappedPages();
    return true;
}

bool AssetBundle::Open(std::vector<uint8_t> pBytes, std::string* pError) {
    // Moved into the member first: the archive keeps reading from this buffer, not from the
    // parameter.
    _bytes = std::move(pBytes);
    if (_bytes.empty()) return SetError(pError, "not a bundle: the data is empty");
    return OpenArchive(_bytes.data(), _bytes.size(), pError);
}

bool AssetBundle::OpenArchive(const uint8_t* pData, size_t pSize, std::string* pError) {
    zip_error_t error;
    zip_error_init(&error);
    // The 0 tells libzip not to free the data; it stays with _bytes or the mapping.
    zip_source_t* source = zip_source_buffer_create(pData, pSize, 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    if (!archive) {
        // A successful open hands the source to the archive; after a failed one it is still ours
        // to free.
        if (source) zip_source_free(source);
        // Copied before zip_error_fini, which may free the text.
        std::string why = zip_error_strerror(&error);
        zip_error_fini(&error);
        Unload(true);
        return SetError(pError, "not a bundle: " + why);
    }
    // Set before the manifest is read, because ReadEntry takes the archive from this member.
    _archive = archive;

    auto fail = [&](const std::string& pWhy) {
        Unload(true);
        return SetError(pError, pWhy);
    };
    std::string why;
    auto manifestBytes = ReadEntry(BundleFormat::MANIFEST, &why);
    if (!manifestBytes) return fail("the bundle has no manifest: " + why);
    // The last argument turns exceptions off: broken JSON yields a discarded value, which the
    // object test below refuses too.
    nlohmann::json manifest =
        nlohmann::json::parse(manifestBytes->begin(), manifestBytes->end(), nullptr, false);
    if (!manifest.is_object()) return fail("the bundle manifest is not a JSON object");
    auto format = manifest.find("format");
    // Integers 1 and 2 pass; 0, 3, "1" and 1.0 do not.
    if (format == manifest.end() || !format->is_number_integer() ||
        format->get<int64_t>() < BundleFormat::PNG_PAGES_VERSION || format->get<int64_t>() > BundleFormat::VERSION)
        return fail("the bundle manifest has an unknown format");
    auto name = manifest.find("name");
    if (name == manifest.end() || !name->is_string() || name->get<std::string>().empty())
        return fail("the bundle manifest has no name");
    _name = name->get<std::string>();

    auto assets = manifest.find("assets");
    if (assets == manifest.end() || !assets->is_array()) return fail("the bundle manifest lists no assets");
    std::set<std::string> seen;
    for (const auto& asset : *assets) {
        if (!asset.is_string()) return fail("the bundle manifest lists an asset without a name");
        std::string assetName = asset.get<std::string>();
        // Only the presence of the entry is checked here; its content is read and verified when
        // someone asks for it.
        if (zip_name_locate(archive, assetName.c_str(), 0) < 0)
            return fail("the bundle lists \"" + assetName + "\" but does not hold it");
        // A name listed twice is kept once. Two copies would make the loose search in Resolve take
        // the asset for ambiguous.
        if (seen.insert(assetName).second) _assets.push_back(assetName);
    }

    // The atlases key may be absent. When it is there, tables are parsed at once, while pages are
    // only checked to be listed assets.
    auto atlases = manifest.find("atlases");
    if (atlases != manifest.end()) {
        if (!atlases->is_object()) return fail("the bundle manifest's atlases are not an object");
        for (const auto& [atlasName, table] : atlases->items()) {
            if (!table.is_string() || !seen.count(table.get<std::string>()))
                return fail("atlas " + atlasName + " names no frame table of the bundle");
            auto tableBytes = ReadEntry(table.get<std::string>(), &why);
            if (!tableBytes) return fail("atlas " + atlasName + ": " + why);
            auto atlas = SpriteAtlas::Parse(std::string(tableBytes->begin(), tableBytes->end()), &why);
            if (!atlas) return fail("atlas " + atlasName + ": " + why);
            for (const std::string& page : atlas->Pages())
                if (!seen.count(page)) return fail("atlas " + atlasName + " names the missing page " + page);
            // Shared and const, so a caller can hold an atlas beyond Unload.
            _atlases[atlasName] = std::make_shared<const SpriteAtlas>(std::move(*atlas));
        }
    }
    return true;
}

void AssetBundle::DropMappedPages() const {
    // What was read is a copy by now: the pages go back to the page cache (still cached, so a later
    // read faults them in again cheaply) instead of staying in the process's resident set.
    if (_mapped) ::madvise(_mapped, _mappedSize, MADV_DONTNEED);
}

void AssetBundle::Unload(bool pUnloadAllLoadedObjects) {
    (void)pUnloadAllLoadedObjects;  // nothing handed out depends on the archive
    // The archive goes first because it still refers to the memory released below. It is
    // discarded, not closed, as there is nothing to write back.
    if (_archive) zip_discard(Zip(_archive));
    _archive = nullptr;
    _bytes.clear();
    _bytes.shrink_to_fit();
    if (_mapped) ::munmap(_mapped, _mappedSize);
    _mapped = nullptr;
    _mappedSize = 0;
    _assets.clear();
    _atlases.clear();
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const {
    return _assets;
}

// An exact match wins at once. Otherwise the name must fit exactly one asset, ignoring case: with
// "sounds/Click.ogg" and "ui/click.png", "click" fits both and finds nothing, while "click.ogg"
// finds the first. The test for an open archive also protects ReadEntry, which does not make it
// itself.
std::optional<std::string> AssetBundle::Resolve(const std::string& pName) const {
    if (!_archive || pName.empty()) return std::nullopt;
    if (std::find(_assets.begin(), _assets.end(), pName) != _assets.end()) return pName;
    std::string wanted = Lower(pName);
    std::optional<std::string> found;
    for (const std::string& asset : _assets) {
        if (ShortName(asset) != wanted && FileName(asset) != wanted && Lower(asset) != wanted) continue;
        if (found) return std::nullopt;  // ambiguous
        found = asset;
    }
    return found;
}

bool AssetBundle::Contains(const std::string& pName) const {
    return Resolve(pName).has_value();
}

// Reads one entry by its exact name into a new buffer. Needs an open archive; the caller gets
// either the complete, checked bytes or nothing.
std::optional<std::vector<uint8_t>> AssetBundle::ReadEntry(const std::string& pEntry,
                                                           std::string* pError) const {
    zip_t* archive = Zip(_archive);
    zip_int64_t index = zip_name_locate(archive, pEntry.c_str(), 0);
    zip_stat_t stat;
    zip_stat_init(&stat);
    // The size must be known, since the buffer is allocated from it.
    if (index < 0 || zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        !(stat.valid & ZIP_STAT_SIZE)) {
        SetError(pError, "no entry " + pEntry);
        return std::nullopt;
    }
    // Tested before the allocation, so a damaged size field cannot demand a huge buffer.
    if (stat.size > BundleFormat::MAX_ASSET_BYTES) {
        SetError(pError, "entry " + pEntry + " is too large");
        return std::nullopt;
    }
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) {
        SetError(pError, "cannot open " + pEntry + ": " + zip_strerror(archive));
        return std::nullopt;
    }
    std::vector<uint8_t> bytes(stat.size);
    zip_uint64_t total = 0;
    // A read may return less than asked for, so it repeats until the size is reached. An error or
    // an early end leaves total short, which the check below catches.
    while (total < stat.size) {
        zip_int64_t got = zip_fread(file, bytes.data() + total, stat.size - total);
        if (got <= 0) break;
        total += static_cast<zip_uint64_t>(got);
    }
    // Reading past the end makes libzip check the CRC of the whole entry.
    uint8_t extra = 0;
    // The extra read must return 0, meaning the end: 1 would be data beyond the stated size, and
    // -1 an error such as a wrong checksum.
    bool clean = total == stat.size && zip_fread(file, &extra, 1) == 0;
    std::string why = clean ? "" : zip_file_strerror(file);
    zip_fclose(file);
    DropMappedPages();
    if (!clean) {
        SetError(pError, "entry " + pEntry + " is damaged: " + why);
        return std::nullopt;
    }
    return bytes;
}

std::optional<std::vector<uint8_t>> AssetBundle::LoadBytes(const std::string& pName) const {
    auto entry = Resolve(pName);
    if (!entry) return std::nullopt;
    // The reason is dropped: an unknown, ambiguous or damaged asset all give the same empty
    // result.
    return ReadEntry(*entry, nullptr);
}

std::optional<std::string> AssetBundle::LoadText(const std::string& pName) const {
    auto bytes = LoadBytes(pName);
    if (!bytes) return std::nullopt;
    return std::string(bytes->begin(), bytes->end());
}

std::optional<RgbaImage> AssetBundle::LoadImage(const std::string& pName) const {
    auto bytes = LoadBytes(pName);
    if (!bytes) return std::nullopt;
    return RgbaImage::Decode(*bytes, nullptr);
}

std::vector<std::string> AssetBundle::GetAtlasNames() const {
    std::vector<std::string> names;
    for (const auto& entry : _atlases) names.push_back(entry.first);
    return names;
}

std::shared_ptr<const SpriteAtlas> AssetBundle::GetSpriteAtlas(const std::string& pName) const {
    // Atlas names must match exactly, case included, unlike asset names.
    auto at = _atlases.find(pName);
    return at == _atlases.end() ? nullptr : at->second;
}

}  // namespace Engine
