#pragma once
// Whole-file writes that never leave half a file: the bytes go to a temporary file beside the
// target, are flushed (and synced when asked), and the temporary file is renamed over the
// target. Header-only so that any engine module can use it without a link dependency.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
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
        std::string temp = TempPath(pPath, ::getpid(), counter++);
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

    // Where a write to pPath puts its bytes before the rename: "<pPath>.tmp.<pid>.<n>".
    static std::string TempPath(const std::string& pPath, pid_t pWriter, unsigned pNumber) {
        return pPath + ".tmp." + std::to_string(pWriter) + "." + std::to_string(pNumber);
    }

    // Removes the temporary files that writes to pPath left beside it when their process was
    // killed mid-write. Only names of exactly TempPath's form are touched, only regular files,
    // and only when their writer no longer runs or is this process (whose writes are whole calls,
    // so none of its own is in flight here); a live writer's file is its rename's to finish.
    // The number of files removed.
    static int RemoveLeftovers(const std::string& pPath) {
        std::filesystem::path target(pPath);
        std::string prefix = target.filename().string() + ".tmp.";
        std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
        std::error_code error;
        std::vector<std::filesystem::path> leftovers;
        for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
             it.increment(error)) {
            std::string name = it->path().filename().string();
            pid_t writer = 0;
            if (name.compare(0, prefix.size(), prefix) != 0 ||
                !ParseTempSuffix(name.substr(prefix.size()), &writer))
                continue;
            std::error_code statusError;
            if (!std::filesystem::is_regular_file(it->symlink_status(statusError)) || statusError) continue;
            if (writer != ::getpid() && (::kill(writer, 0) == 0 || errno == EPERM)) continue;
            leftovers.push_back(it->path());
        }
        int removed = 0;
        for (const auto& leftover : leftovers) removed += std::filesystem::remove(leftover, error) ? 1 : 0;
        return removed;
    }

private:
    // "<pid>.<n>", both plain decimal numbers, the pid a positive pid_t.
    static bool ParseTempSuffix(const std::string& pSuffix, pid_t* pWriter) {
        size_t dot = pSuffix.find('.');
        auto digits = [](const std::string& pText) {
            if (pText.empty() || pText.size() > 10) return false;
            for (char c : pText)
                if (!std::isdigit(static_cast<unsigned char>(c))) return false;
            return true;
        };
        if (dot == std::string::npos || !digits(pSuffix.substr(0, dot)) || !digits(pSuffix.substr(dot + 1)))
            return false;
        long long pid = std::stoll(pSuffix.substr(0, dot));
        if (pid <= 0 || pid > INT_MAX) return false;
        *pWriter = static_cast<pid_t>(pid);
        return true;
    }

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
