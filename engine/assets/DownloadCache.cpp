/*
 * Turns a bundle address and a version into a load that callers poll until it is done. Load picks
 * the route at once: a local file opened on the spot, a cached copy read by AsyncFileLoad, or a
 * web request. After that no callback drives the load: every public query first runs Advance,
 * which moves it from disk read to request to result, and that is why const methods change mutable
 * state. A downloaded bundle that opens is written to a folder of its own url, and only then are
 * the other versions there removed.
 */
#include "engine/assets/DownloadCache.h"

#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "engine/assets/AssetBundle.h"
#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"
#include "engine/net/WebRequestSystem.h"
#include "engine/store/AtomicFile.h"

namespace Engine {
namespace fs = std::filesystem;
namespace {

// The transfer counts for almost all of a download's progress; opening the bundle for the rest.
constexpr float TRANSFER_SHARE = 0.99f;

std::string SchemeOf(const std::string& pUrl) {
    size_t end = pUrl.find("://");
    std::string scheme = end == std::string::npos ? "" : pUrl.substr(0, end);
    for (char& c : scheme) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return scheme;
}

// FNV-1a: each byte is mixed in before the multiplication, which wraps at 64 bits. Changing the
// order, the prime or the bases changes every folder name, so copies already on disk would no
// longer be found.
uint64_t Fnv1a(const std::string& pText, uint64_t pBasis) {
    uint64_t hash = pBasis;
    for (unsigned char c : pText) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// 128 bits from two differently seeded hashes: file names that never need the address itself.
std::string UrlKey(const std::string& pUrl) {
    // Twice 16 hex digits and the terminating zero.
    char text[33];
    std::snprintf(text, sizeof text, "%016" PRIx64 "%016" PRIx64, Fnv1a(pUrl, 14695981039346656037ull),
                  Fnv1a(pUrl, 0x9E3779B97F4A7C15ull));
    return text;
}

// The path of a file:// address ("file:///a/b%20c.bundle" -> "/a/b c.bundle"); "" for an
// address this does not open itself (another host, a query), which goes to the web request
// system instead.
std::string DownloadCacheLocalPath(const std::string& pUrl) {
    // Needs an address with "://" in it; Load asks only when SchemeOf gave "file", which
    // guarantees that.
    std::string rest = pUrl.substr(pUrl.find("://") + 3);
    // Nine characters, not ten: the slash after "localhost" stays as the start of the path.
    if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
    if (rest.empty() || rest[0] != '/' || rest.find_first_of("?#") != std::string::npos) return "";
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        // Both digits must lie inside the text: "/%20" has four characters and passes with i = 1,
        // while "/%2" is refused.
        if (i + 2 >= rest.size() || !std::isxdigit(static_cast<unsigned char>(rest[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(rest[i + 2])))
            return "";
        char code = static_cast<char>(std::stoi(rest.substr(i + 1, 2), nullptr, 16));
        // A zero byte would cut the path short in file calls that take C strings.
        if (code == '\0') return "";
        path += code;
        i += 2;
    }
    return path;
}

// The parent folder belongs to one url (see CacheFile), so every other ".bundle" in it is another
// version of the same bundle. Errors are ignored here: a copy that stays behind only takes up
// space.
void RemoveOtherVersions(const std::string& pKeep) {
    std::error_code error;
    fs::path keep(pKeep);
    for (const auto& entry : fs::directory_iterator(keep.parent_path(), error)) {
        const fs::path& path = entry.path();
        if (path != keep && path.extension() == ".bundle") fs::remove(path, error);
    }
}

}  // namespace

// --- CachedDownload ---

CachedDownload::~CachedDownload() {
    if (_request && !_request->IsDone()) _request->Abort();
}

// Needs _system and _url, which Load fills in before anything else. Advance calls it too, when a
// cached copy does not open.
void CachedDownload::StartRequest() const {
    _request = std::make_shared<WebRequest>(WebRequest::GET, _url);
    _system->Send(_request);
}

// One step of the load. Once _done is set nothing changes any more, so the results stay as they
// are however often they are asked for.
void CachedDownload::Advance() const {
    if (_done) return;
    if (_diskLoad) {
        if (!_diskLoad->IsDone()) return;
        _bundle = _diskLoad->Bundle();
        // Dropped whether or not the bundle opened: if it stayed, Progress would keep reporting
        // the disk read during the new download.
        _diskLoad.reset();
        if (_bundle) {
            _fromCache = true;
            _done = true;
            return;
        }
        Log::Warning("[DownloadCache] the cached copy is damaged; downloading again: " +
                     WebRequest::UrlWithoutQuery(_url));
        std::error_code error;
        // Removed before the request starts, so that a failing download does not leave the damaged
        // copy for the next Load.
        fs::remove(_cacheFile, error);
        StartRequest();
        return;
    }
    if (_request && _request->IsDone()) FinishRequest();
}

void CachedDownload::FinishRequest() const {
    // Set before the early returns below, since a failed transfer is finished too.
    _done = true;
    std::shared_ptr<WebRequest> request = std::move(_request);
    bool http = SchemeOf(_url) != "file";
    if (!request->Error().empty()) {
        _error = request->Error();
        return;
    }
    if (http && (request->Status() < 200 || request->Status() >= 300)) {
        _error = "HTTP error " + std::to_string(request->Status());
        return;
    }
    std::vector<uint8_t> bytes = request->TakeResponseBytes();
    std::vector<uint8_t> copy;
    // LoadFromMemory takes the bytes over, so what goes to disk is copied beforehand, and only
    // when there is a place to keep it.
    if (!_cacheFile.empty()) copy = bytes;
    _bundle = AssetBundle::LoadFromMemory(std::move(bytes), &_bundleError);
    // Only bytes that opened as a bundle are kept; an error page sent with status 200 ends in
    // _bundleError and never reaches the cache.
    if (!_bundle || _cacheFile.empty()) return;
    std::string failure;
    // The other versions go only after the new copy is written. When writing fails they stay, and
    // the caller still gets the bundle.
    if (AtomicFile::Write(_cacheFile, copy.data(), copy.size(), 0644, false, &failure))
        RemoveOtherVersions(_cacheFile);
    else
        Log::Warning("[DownloadCache] cannot keep a copy: " + failure);
}

bool CachedDownload::IsDone() const {
    Advance();
    return _done;
}

float CachedDownload::Progress() const {
    Advance();
    if (_done) return 1.0f;
    if (_diskLoad) return _diskLoad->Progress();
    // Half a transfer reads as 0.495; 1 is left to the finished load above.
    return _request ? TRANSFER_SHARE * _request->DownloadProgress() : 0.0f;
}

const std::string& CachedDownload::Error() const {
    Advance();
    return _error;
}

std::shared_ptr<AssetBundle> CachedDownload::Bundle() const {
    Advance();
    return _done ? _bundle : nullptr;
}

const std::string& CachedDownload::BundleError() const {
    Advance();
    return _bundleError;
}

bool CachedDownload::FromCache() const {
    Advance();
    return _fromCache;
}

// --- DownloadCache ---

DownloadCache::DownloadCache(WebRequestSystem& pSystem) : _system(pSystem) {}

DownloadCache::DownloadCache() : _system(WebRequestSystem::Default()) {}

DownloadCache& DownloadCache::Default() {
    static DownloadCache cache;
    return cache;
}

void DownloadCache::SetFolder(const std::string& pFolder) {
    _folder = pFolder;
    if (_folder.empty()) return;
    std::error_code error;
    fs::create_directories(_folder, error);
    // The folder itself decides, not the result of creating it.
    if (!fs::is_directory(_folder, error)) {
        Log::Warning("[DownloadCache] cannot use the cache folder " + _folder + "; downloads are not kept");
        _folder.clear();
    }
}

std::string DownloadCache::CacheFile(const std::string& pUrl, int pVersion) const {
    if (_folder.empty()) return "";
    return (fs::path(_folder) / UrlKey(pUrl) / ("v" + std::to_string(pVersion) + ".bundle")).string();
}

bool DownloadCache::IsCached(const std::string& pUrl, int pVersion) const {
    std::string file = CacheFile(pUrl, pVersion);
    std::error_code error;
    return !file.empty() && fs::is_regular_file(file, error);
}

std::shared_ptr<CachedDownload> DownloadCache::Load(const std::string& pUrl, int pVersion) {
    // The constructor is private, which std::make_shared cannot reach.
    std::shared_ptr<CachedDownload> download(new CachedDownload());
    download->_system = &_system;
    download->_url = pUrl;
    if (SchemeOf(pUrl) != "file") {
        if (_folder.empty() && !_warnedNoFolder) {
            Log::Warning("[DownloadCache] no cache folder is set; downloads are not kept");
            _warnedNoFolder = true;
        }
        download->_cacheFile = CacheFile(pUrl, pVersion);
    }
    std::string localPath = SchemeOf(pUrl) == "file" ? DownloadCacheLocalPath(pUrl) : "";
    if (!localPath.empty()) {
        // Opened here and now, on the frame that asks, as the web request system's transfer
        // would finish it on its next update: mapping costs no reading, and the screens that
        // wait for a local bundle see it after the same frames every run. As a transfer would
        // have it, a file that is not there is an error, bytes that are no bundle a bundle error.
        std::error_code error;
        if (!fs::is_regular_file(localPath, error)) {
            download->_error = "bundle file not found: " + localPath;
        } else {
            download->_bundle = AssetBundle::LoadFromFile(localPath, &download->_bundleError);
        }
        download->_done = true;
    } else if (IsCached(pUrl, pVersion) && !download->_cacheFile.empty()) {
        download->_diskLoad = AsyncFileLoad::Start(download->_cacheFile);
    } else {
        download->StartRequest();
    }
    return download;
}

bool DownloadCache::ClearCache() {
    if (_folder.empty()) return true;
    std::error_code error;
    bool ok = true;
    for (const auto& entry : fs::directory_iterator(_folder, error)) {
        fs::remove_all(entry.path(), error);
        // remove_all clears the error when it succeeds, so each failure has to be gathered here
        // while the loop goes on with the rest.
        ok = ok && !error;
    }
    return ok;
}

}  // namespace Engine
