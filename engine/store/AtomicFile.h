#pragma once
// Whole-file writes that never leave half a file: the bytes go to a temporary file beside the
// target, are flushed (and synced when asked), and the temporary file is renamed over the
// target. Header-only so that any engine module can use it without a link dependency.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class AtomicFile {
public:
    // pSync also syncs the file and its folder, so the new content survives a power cut.
    static bool Write(const std::string& pPath, const void* pData, size_t pSize, mode_t pMode, bool pSync,
                      std::string* pError) {
        std::filesystem::path target(pPath);
        std::error_code error;
        if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), error);
        static std::atomic<unsigned> counter{0};
        std::string temp = pPath + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter++);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, pMode);
        if (fd < 0) return Fail(pError, "cannot create " + temp, errno, -1, "");
        const char* bytes = static_cast<const char*>(pData);
        size_t left = pSize;
        while (left > 0) {
            ssize_t written = ::write(fd, bytes, left);
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0)
                return Fail(pError, "cannot write " + temp, written < 0 ? errno : ENOSPC, fd, temp);
            bytes += written;
            left -= static_cast<size_t>(written);
        }
        if (pSync && ::fsync(fd) != 0) return Fail(pError, "cannot sync " + temp, errno, fd, temp);
        if (::close(fd) != 0) return Fail(pError, "cannot close " + temp, errno, -1, temp);
        if (::rename(temp.c_str(), pPath.c_str()) != 0)
            return Fail(pError, "cannot replace " + pPath, errno, -1, temp);
        if (pSync) SyncFolder(target.has_parent_path() ? target.parent_path().string() : ".");
        return true;
    }

    static bool Write(const std::string& pPath, const std::string& pText, mode_t pMode, bool pSync,
                      std::string* pError) {
        return Write(pPath, pText.data(), pText.size(), pMode, pSync, pError);
    }

    // The whole file, or nullopt when it is missing or unreadable.
    static std::optional<std::vector<uint8_t>> Read(const std::string& pPath) {
        int fd = ::open(pPath.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return std::nullopt;
        std::vector<uint8_t> bytes;
        uint8_t buffer[65536];
        for (;;) {
            ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) {
                ::close(fd);
                return std::nullopt;
            }
            if (got == 0) break;
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        ::close(fd);
        return bytes;
    }

private:
    // Reports the failure and removes what the attempt left behind.
    static bool Fail(std::string* pError, const std::string& pWhat, int pCode, int pFd,
                     const std::string& pTemp) {
        if (pFd >= 0) ::close(pFd);
        if (!pTemp.empty()) ::unlink(pTemp.c_str());
        if (pError) *pError = pWhat + ": " + std::strerror(pCode);
        return false;
    }

    static void SyncFolder(const std::string& pFolder) {
        int fd = ::open(pFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0) return;
        ::fsync(fd);
        ::close(fd);
    }
};

}  // namespace Engine
