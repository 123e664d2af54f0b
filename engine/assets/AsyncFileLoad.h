#pragma once
// Loads a bundle file without holding up frames: a worker thread maps the file and opens the
// bundle; the main thread polls IsDone and Progress. Nothing needs updating per frame. Dropping
// the last handle waits for the worker (one bundle's opening at most).
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace Engine {

class AssetBundle;

class AsyncFileLoad {
public:
    static std::shared_ptr<AsyncFileLoad> Start(const std::string& pPath);
    ~AsyncFileLoad();
    AsyncFileLoad(const AsyncFileLoad&) = delete;
    AsyncFileLoad& operator=(const AsyncFileLoad&) = delete;

    bool IsDone() const { return _done.load(std::memory_order_acquire); }
    // 0 while running, 1 once done, with or without a bundle.
    float Progress() const;
    // Null until done, and when the file is missing or no valid bundle.
    std::shared_ptr<AssetBundle> Bundle() const;
    // Why there is no bundle; "" while running and on success.
    std::string Error() const;
    const std::string& Path() const { return _path; }

private:
    explicit AsyncFileLoad(std::string pPath) : _path(std::move(pPath)) {}
    void Run();

    std::string _path;
    std::thread _worker;
    std::atomic<bool> _done{false};
    std::atomic<bool> _cancel{false};
    mutable std::mutex _mutex;
    std::shared_ptr<AssetBundle> _bundle;
    std::string _error;
};

}  // namespace Engine
