#pragma once
// Counts every heap allocation of the process through a replaced global operator new, so that a
// benchmark can show how many allocations a frame makes. Include it in one source file of a
// benchmark program only: it defines the global allocation functions.
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace QelBench {

inline std::atomic<uint64_t> heapAllocations{0};

inline uint64_t HeapAllocations() {
    return heapAllocations.load(std::memory_order_relaxed);
}

// Out of line: seen through, a free() of what the operator new below returned reads to GCC as a
// mismatched pair.
[[gnu::noinline]] inline void HeapRelease(void* pBlock) {
    std::free(pBlock);
}

}  // namespace QelBench

void* operator new(std::size_t pSize) {
    QelBench::heapAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* block = std::malloc(pSize ? pSize : 1)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t pSize) {
    return ::operator new(pSize);
}
void* operator new(std::size_t pSize, std::align_val_t pAlign) {
    QelBench::heapAllocations.fetch_add(1, std::memory_order_relaxed);
    std::size_t align = static_cast<std::size_t>(pAlign);
    if (void* block = std::aligned_alloc(align, (pSize + align - 1) / align * align)) return block;
    throw std::bad_alloc();
}
void* operator new[](std::size_t pSize, std::align_val_t pAlign) {
    return ::operator new(pSize, pAlign);
}
void operator delete(void* pBlock) noexcept {
    QelBench::HeapRelease(pBlock);
}
void operator delete[](void* pBlock) noexcept {
    QelBench::HeapRelease(pBlock);
}
void operator delete(void* pBlock, std::size_t) noexcept {
    QelBench::HeapRelease(pBlock);
}
void operator delete[](void* pBlock, std::size_t) noexcept {
    QelBench::HeapRelease(pBlock);
}
void operator delete(void* pBlock, std::align_val_t) noexcept {
    QelBench::HeapRelease(pBlock);
}
void operator delete[](void* pBlock, std::align_val_t) noexcept {
    QelBench::HeapRelease(pBlock);
}
void operator delete(void* pBlock, std::size_t, std::align_val_t) noexcept {
    QelBench::HeapRelease(pBlock);
}
void operator delete[](void* pBlock, std::size_t, std::align_val_t) noexcept {
    QelBench::HeapRelease(pBlock);
}
