#pragma once
// The memory under a bitmap's pixels: one block, zeroed or left as it comes for a caller that
// writes every byte itself.
//
// Blocks of tens of megabytes come from the system's page mapper. Freeing one hands its pages
// back, and the next block of that size gets fresh pages that the kernel faults in and clears one
// at a time on first touch: for a 4000 x 3000 slide that was 26 ms, a third of its load. So the
// block freed last, if large, is kept and handed to the next request it fits closely. One block
// at most is kept, and none larger than kMaxKeptBlock: what a show holds beyond its current slide
// stays bounded.
#include <cstddef>
#include <cstdint>

namespace gdi {

class PixelBlock {
public:
    enum class Fill { Zero, Undefined };

    // Blocks from kMinKeptBlock to kMaxKeptBlock bytes are kept when freed.
    static constexpr std::size_t kMinKeptBlock = std::size_t(4) << 20;
    static constexpr std::size_t kMaxKeptBlock = std::size_t(256) << 20;

    PixelBlock() = default;
    // Throws std::bad_alloc when the memory cannot be had.
    PixelBlock(std::size_t size, Fill fill);
    ~PixelBlock();
    PixelBlock(PixelBlock&& other) noexcept;
    PixelBlock& operator=(PixelBlock&& other) noexcept;
    PixelBlock(const PixelBlock&) = delete;
    PixelBlock& operator=(const PixelBlock&) = delete;

    std::uint8_t* data() { return data_; }
    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }

private:
    void Free() noexcept;

    std::uint8_t* data_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
};

}  // namespace gdi
