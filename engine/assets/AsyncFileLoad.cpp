#include "engine/assets/AsyncFileLoad.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <vector>

#include "engine/assets/AssetBundle.h"

namespace Engine {
namespace {

constexpr size_t CHUNK = 256 * 1024;
// Reading is most of the work; opening the bundle takes the rest.
constexpr float READ_SHARE = 0.9f;

}  // namespace

std::shared_ptr<AsyncFileLoad> AsyncFileLoad::Start(const std::string& pPath) {
    std::shared_ptr<AsyncFileLoad> load(new AsyncFileLoad(pPath));
    try {
        load->_worker = std::thread([raw = load.get()] { raw->Run(); });
    } catch (const std::system_error&) {
        load->Run();  // no thread to be had: read it now rather than never
    }
    return load;
}

AsyncFileLoad::~AsyncFileLoad() {
    _cancel = true;
    if (_worker.joinable()) _worker.join();
}

float AsyncFileLoad::Progress() const {
    return IsDone() ? 1.0f : _progress.load();
}

std::shared_ptr<AssetBundle> AsyncFileLoad::Bundle() const {
    if (!IsDone()) return nullptr;
    std::lock_guard<std::mutex> lock(_mutex);
    return _bundle;
}

std::string AsyncFileLoad::Error() const {
    if (!IsDone()) return "";
    std::lock_guard<std::mutex> lock(_mutex);
    return _error;
}

void AsyncFileLoad::Run() {
    std::string error;
    std::shared_ptr<AssetBundle> bundle;
    int fd = ::open(_path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        error = "bundle file not found: " + _path;
    } else {
        std::vector<uint8_t> bytes;
        bytes.reserve(static_cast<size_t>(info.st_size));
        std::vector<uint8_t> chunk(CHUNK);
        for (;;) {
            if (_cancel) {
                error = "cancelled";
                break;
            }
            ssize_t got = ::read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                error = "cannot read " + _path;
                break;
            }
            if (got == 0) break;
            bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + got);
            if (info.st_size > 0)
                _progress = READ_SHARE * std::min(1.0f, float(double(bytes.size()) / double(info.st_size)));
        }
        if (error.empty()) {
            std::string why;
            bundle = AssetBundle::LoadFromMemory(std::move(bytes), &why);
            if (!bundle) error = _path + ": " + why;
        }
    }
    if (fd >= 0) ::close(fd);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _bundle = std::move(bundle);
        _error = std::move(error);
    }
    _done.store(true, std::memory_order_release);
}

}  // namespace Engine
