/*
 * Opens a bundle on a worker thread and publishes the outcome through a flag. Run stores the
 * bundle or the error and then sets the flag; until the getters see it, they return empty results.
 */
#include "engine/assets/AsyncFileLoad.h"

#include <system_error>

#include "engine/assets/AssetBundle.h"

namespace Engine {

std::shared_ptr<AsyncFileLoad> AsyncFileLoad::Start(const std::string& pPath) {
    std::shared_ptr<AsyncFileLoad> load(new AsyncFileLoad(pPath));
    try {
        // The worker gets a plain pointer, so it does not keep the load alive; the destructor
        // joins it before the members go away.
        load->_worker = std::thread([raw = load.get()] { raw->Run(); });
    } catch (const std::system_error&) {
        load->Run();  // no thread to be had: read it now rather than never
    }
    return load;
}

AsyncFileLoad::~AsyncFileLoad() {
    // Stops only a worker that has not tested the flag yet; an opening under way is waited for.
    _cancel = true;
    if (_worker.joinable()) _worker.join();
}

float AsyncFileLoad::Progress() const {
    return IsDone() ? 1.0f : 0.0f;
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
    if (_cancel)
        error = "cancelled";
    else  // mapped, not read: opening costs the archive's directory and tables, not the file
        bundle = AssetBundle::LoadFromFile(_path, &error);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _bundle = std::move(bundle);
        _error = std::move(error);
    }
    // Comes last, so whoever sees true also sees the finished result.
    _done.store(true, std::memory_order_release);
}

}  // namespace Engine
