#pragma once
// A single-producer, single-consumer ring of stereo frames: the main thread writes the mix,
// the device's thread reads it. Lock-free; neither side ever waits.
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

namespace Engine::AudioDetail {

class SampleRing {
public:
    explicit SampleRing(size_t pFrames) : _frames(pFrames), _data(pFrames * 2) {}

    size_t Capacity() const { return _frames; }
    size_t Available() const {
        return _write.load(std::memory_order_acquire) - _read.load(std::memory_order_acquire);
    }

    // Producer. Writes what fits; returns the frames written.
    size_t Write(const int16_t* pStereo, size_t pFrames) {
        uint64_t write = _write.load(std::memory_order_relaxed);
        uint64_t read = _read.load(std::memory_order_acquire);
        size_t n = std::min(pFrames, _frames - static_cast<size_t>(write - read));
        for (size_t i = 0; i < n; ++i) {
            size_t at = static_cast<size_t>((write + i) % _frames) * 2;
            _data[at] = pStereo ? pStereo[i * 2] : 0;
            _data[at + 1] = pStereo ? pStereo[i * 2 + 1] : 0;
        }
        _write.store(write + n, std::memory_order_release);
        return n;
    }

    // Consumer. Fills pOut with up to pFrames frames and silence after them; returns the frames read.
    size_t Read(int16_t* pOut, size_t pFrames) {
        uint64_t read = _read.load(std::memory_order_relaxed);
        uint64_t write = _write.load(std::memory_order_acquire);
        size_t n = std::min(pFrames, static_cast<size_t>(write - read));
        for (size_t i = 0; i < n; ++i) {
            size_t at = static_cast<size_t>((read + i) % _frames) * 2;
            pOut[i * 2] = _data[at];
            pOut[i * 2 + 1] = _data[at + 1];
        }
        if (n < pFrames) std::memset(pOut + n * 2, 0, (pFrames - n) * 2 * sizeof(int16_t));
        _read.store(read + n, std::memory_order_release);
        return n;
    }

private:
    size_t _frames;
    std::vector<int16_t> _data;
    std::atomic<uint64_t> _write{0};
    std::atomic<uint64_t> _read{0};
};

}  // namespace Engine::AudioDetail
