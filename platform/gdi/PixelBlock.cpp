#include "platform/gdi/PixelBlock.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <utility>

namespace gdi {
namespace {

// The one kept block. Never destroyed, so a bitmap freed during static destruction finds it.
struct Kept {
    std::mutex lock;
    std::uint8_t* data = nullptr;
    std::size_t capacity = 0;
};

Kept& TheKept() {
    static Kept& kept = *new Kept;
    return kept;
}

// A kept block serves a request it fits with at most a quarter to spare.
bool Serves(std::size_t capacity, std::size_t size) { return capacity >= size && capacity - size <= size / 4; }

}  // namespace

PixelBlock::PixelBlock(std::size_t size, Fill fill) {
    if (size == 0) return;
    if (size >= kMinKeptBlock) {
        Kept& kept = TheKept();
        const std::lock_guard guard(kept.lock);
        if (kept.data && Serves(kept.capacity, size)) {
            data_ = std::exchange(kept.data, nullptr);
            capacity_ = std::exchange(kept.capacity, 0);
        }
    }
    if (data_) {
        if (fill == Fill::Zero) std::memset(data_, 0, size);
    } else {
        // calloc of a fresh mapping skips the clearing: the kernel's pages start zero.
        data_ = static_cast<std::uint8_t*>(fill == Fill::Zero ? std::calloc(size, 1) : std::malloc(size));
        if (!data_) throw std::bad_alloc();
        capacity_ = size;
    }
    size_ = size;
}

PixelBlock::~PixelBlock() { Free(); }

PixelBlock::PixelBlock(PixelBlock&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

PixelBlock& PixelBlock::operator=(PixelBlock&& other) noexcept {
    if (this != &other) {
        Free();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

void PixelBlock::Free() noexcept {
    std::uint8_t* data = std::exchange(data_, nullptr);
    const std::size_t capacity = std::exchange(capacity_, 0);
    size_ = 0;
    if (!data) return;
    if (capacity >= kMinKeptBlock && capacity <= kMaxKeptBlock) {
        Kept& kept = TheKept();
        const std::lock_guard guard(kept.lock);
        std::swap(kept.data, data);
        kept.capacity = capacity;
    }
    std::free(data);
}

}  // namespace gdi
