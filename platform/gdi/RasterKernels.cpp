// Raster kernels: the fast-path table and the generic ternary-operation path.
#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <span>

#include "platform/gdi/detail/PixelAccess.h"
#include "platform/gdi/detail/Raster.h"
#include "platform/gdi/detail/RowConvert.h"

namespace gdi::detail {
namespace {

constexpr std::uint8_t kCopy = 0xCC, kPatCopy = 0xF0, kBlack = 0x00, kWhite = 0xFF, kDissolve = 0xAC;

bool WholeBytes(const RasterJob& job) { return base::BitsPerPixel(job.dst->Format()) >= 8; }
bool SourceUnconverted(const RasterJob& job) { return job.src && job.src->converter->IsIdentity(); }
int PixelBytes(const Bitmap& b) { return base::BitsPerPixel(b.Format()) / 8; }

// Pixels a byte holds in a sub-byte format; where in its first byte a rectangle starts.
int PixelsPerByte(const Bitmap& b) { return 8 / base::BitsPerPixel(b.Format()); }
int Phase(const Bitmap& b, int x) { return base::BitsPerPixel(b.Format()) >= 8 ? 0 : x % PixelsPerByte(b); }

// The pattern's rows as destination bytes for the columns of `rect`, one buffer per pattern row
// that the rectangle meets; RowFor(y) picks the buffer for destination row y. In sub-byte
// formats a buffer starts at the byte that holds rect.left, so it lines up with the rows. Bits
// past the rectangle's last pixel in the last byte may hold pattern bits; every user masks them.
class PatternRows {
public:
    PatternRows(const Pattern& pattern, const Bitmap& dst, const RECT& rect) : pattern_(pattern) {
        const int bpp = base::BitsPerPixel(dst.Format());
        const int phase = Phase(dst, rect.left);
        const int n = rect.width() + phase;
        const std::size_t bytes = std::size_t((std::int64_t(n) * bpp + 7) / 8);
        // A row repeats every pattern.width pixels, so every 8 * pattern.width pixels in whole
        // bytes: that many pixels are made and the bytes repeated over the rest of the row.
        const int period = std::min(n, 8 * pattern.width);
        const std::size_t periodBytes = std::size_t(pattern.width) * std::size_t(bpp);
        const StoreRowFn store = StoreRowFor(dst.Format());
        std::vector<std::uint32_t> values(std::size_t(period), 0);
        const int rows = std::min(pattern.height, rect.height());
        rows_.resize(std::size_t(pattern.height));
        for (int k = 0; k < rows; ++k) {
            const int y = rect.top + k;
            for (int i = 0; i < period; ++i) values[std::size_t(i)] = pattern.At(rect.left - phase + i, y);
            std::vector<std::uint8_t>& row = rows_[std::size_t(Slot(y))];
            row.assign(bytes, 0);
            store(row.data(), 0, period, values.data());
            for (std::size_t at = periodBytes; at < bytes; at += periodBytes)
                std::memcpy(row.data() + at, row.data(), std::min(periodBytes, bytes - at));
        }
    }
    const std::uint8_t* RowFor(int y) const { return rows_[std::size_t(Slot(y))].data(); }

private:
    int Slot(int y) const {
        int py = (y - pattern_.originY) % pattern_.height;
        return py < 0 ? py + pattern_.height : py;
    }
    const Pattern& pattern_;
    std::vector<std::vector<std::uint8_t>> rows_;
};

void RunCopy(const RasterJob& job, const RECT& r) {
    const int bpp = PixelBytes(*job.dst);
    const std::size_t bytes = std::size_t(r.width()) * std::size_t(bpp);
    const Bitmap& src = *job.src->bitmap;
    // Whole rows of equal layout lie back to back: one copy of the block.
    if (bytes == std::size_t(job.dst->RowBytes()) && job.dst->RowBytes() == src.RowBytes() && job.src->dx == 0) {
        std::memcpy(job.dst->Row(r.bottom - 1), src.Row(r.bottom - 1 + job.src->dy), bytes * std::size_t(r.height()));
        return;
    }
    // Bottom row first: rows are stored bottom-up, so this walks memory forwards.
    for (int y = r.bottom - 1; y >= r.top; --y)
        std::memcpy(job.dst->Row(y) + std::size_t(r.left) * bpp,
                    src.Row(y + job.src->dy) + std::size_t(r.left + job.src->dx) * bpp, bytes);
}

template <class Word>
void FillWords(std::uint8_t* at, int n, std::uint32_t value) {
    const Word w = Word(value);
    for (int i = 0; i < n; ++i) std::memcpy(at + std::size_t(i) * sizeof(Word), &w, sizeof(Word));
}

void RunFill(const RasterJob& job, const RECT& r) {
    Bitmap& dst = *job.dst;
    const std::uint32_t mask = ValueMask(dst.Format());
    const std::uint32_t value = job.rop == kBlack ? 0 : job.rop == kWhite ? mask : job.pattern->values[0] & mask;
    const int bpp = PixelBytes(dst);
    const int n = r.width();
    std::uint8_t* first = dst.Row(r.top) + std::size_t(r.left) * bpp;
    switch (bpp) {
    case 1: std::memset(first, int(value), std::size_t(n)); break;
    case 2: FillWords<std::uint16_t>(first, n, value); break;
    case 4: FillWords<std::uint32_t>(first, n, value); break;
    default: StoreRowFor(dst.Format())(dst.Row(r.top), r.left, n, std::vector<std::uint32_t>(std::size_t(n), value).data());
    }
    for (int y = r.top + 1; y < r.bottom; ++y) std::memcpy(dst.Row(y) + std::size_t(r.left) * bpp, first, std::size_t(n) * bpp);
}

void RunPatternTile(const RasterJob& job, const RECT& r) {
    const PatternRows rows(*job.pattern, *job.dst, r);
    const int bpp = PixelBytes(*job.dst);
    const std::size_t bytes = std::size_t(r.width()) * std::size_t(bpp);
    for (int y = r.top; y < r.bottom; ++y) std::memcpy(job.dst->Row(y) + std::size_t(r.left) * bpp, rows.RowFor(y), bytes);
}

// result = S xor (P and (D xor S)): where the pattern is all ones the destination stays, where it
// is zero the source shows. Bitwise operations work byte by byte, so one loop serves all layouts.
// The loop is left to the compiler to vectorize; on CPUs with AVX2 a copy compiled for it runs,
// twice as wide as the x86-64 baseline, since the palette screens' dissolve is this loop.
inline void DissolveBytes(std::uint8_t* __restrict d, const std::uint8_t* __restrict s,
                          const std::uint8_t* __restrict p, std::size_t n) {
    for (std::size_t i = 0; i < n; ++i) d[i] = std::uint8_t(s[i] ^ (p[i] & (d[i] ^ s[i])));
}

using DissolveBytesFn = void (*)(std::uint8_t*, const std::uint8_t*, const std::uint8_t*, std::size_t);

#if defined(__x86_64__)
__attribute__((target("avx2"))) void DissolveBytesAvx2(std::uint8_t* d, const std::uint8_t* s, const std::uint8_t* p,
                                                       std::size_t n) {
    DissolveBytes(d, s, p, n);
}
#endif

DissolveBytesFn DissolveBytesForCpu() {
#if defined(__x86_64__)
    if (__builtin_cpu_supports("avx2")) return &DissolveBytesAvx2;
#endif
    return &DissolveBytes;
}

void RunDissolve(const RasterJob& job, const RECT& r) {
    static const DissolveBytesFn dissolve = DissolveBytesForCpu();
    const PatternRows rows(*job.pattern, *job.dst, r);
    const int bpp = PixelBytes(*job.dst);
    const std::size_t bytes = std::size_t(r.width()) * std::size_t(bpp);
    const Bitmap& src = *job.src->bitmap;
    // Bottom row first: rows are stored bottom-up, so this walks memory forwards.
    for (int y = r.bottom - 1; y >= r.top; --y)
        dissolve(job.dst->Row(y) + std::size_t(r.left) * bpp, src.Row(y + job.src->dy) + std::size_t(r.left + job.src->dx) * bpp,
                 rows.RowFor(y), bytes);
}

// Sub-byte formats: bitwise operations work on whole bytes too, as long as source and
// destination pixels share their place inside the byte; the first and last byte of a row are
// merged under a mask so pixels outside the rectangle keep their bits.
template <class Op>
void RunPackedBytes(const RasterJob& job, const RECT& r, Op op) {
    const Bitmap& dst = *job.dst;
    const int bits = base::BitsPerPixel(dst.Format());
    const int perByte = PixelsPerByte(dst);
    const int phase = Phase(dst, r.left);
    const std::int64_t totalBits = (std::int64_t(phase) + r.width()) * bits;
    const std::size_t count = std::size_t((totalBits + 7) / 8);
    const std::uint8_t firstMask = std::uint8_t(0xFFu >> (phase * bits));
    const std::uint8_t lastMask = (totalBits % 8) ? std::uint8_t(0xFF00u >> (totalBits % 8)) : std::uint8_t(0xFF);
    const std::optional<PatternRows> rows =
        job.pattern ? std::optional<PatternRows>(std::in_place, *job.pattern, dst, r) : std::nullopt;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* d = job.dst->Row(y) + r.left / perByte;
        // An operand the operation does not use points at the destination; it is never read.
        const std::uint8_t* s =
            job.src && RopUsesSource(job.rop) ? job.src->bitmap->Row(y + job.src->dy) + (r.left + job.src->dx) / perByte : d;
        const std::uint8_t* p = rows ? rows->RowFor(y) : d;
        auto merge = [&](std::size_t k, std::uint8_t mask) {
            const std::uint8_t v = op(p[k], s[k], d[k]);
            d[k] = std::uint8_t((d[k] & ~mask) | (v & mask));
        };
        if (count == 1) {
            merge(0, std::uint8_t(firstMask & lastMask));
            continue;
        }
        merge(0, firstMask);
        for (std::size_t k = 1; k + 1 < count; ++k) d[k] = op(p[k], s[k], d[k]);
        merge(count - 1, lastMask);
    }
}

// A converting copy between two direct-colour formats, row by row.
void RunConvertCopy(const RasterJob& job, const RECT& r) {
    const Bitmap& src = *job.src->bitmap;
    const std::size_t srcBytes = std::size_t(PixelBytes(src)), dstBytes = std::size_t(PixelBytes(*job.dst));
    const bool streaming = std::size_t(r.width()) * std::size_t(r.height()) * dstBytes >= kStreamingBytes;
    const ConvertRowFn convert = ConvertRowFor(src.Format(), job.dst->Format(), streaming);
    for (int y = r.bottom - 1; y >= r.top; --y)
        convert(src.Row(y + job.src->dy) + std::size_t(r.left + job.src->dx) * srcBytes,
                job.dst->Row(y) + std::size_t(r.left) * dstBytes, r.width());
    if (streaming) StreamFence();
}

// Stretched copies: each destination pixel takes the source pixel its row and column picks,
// in the source's own layout (whole bytes, an identical colour table) ...
template <int Bytes>
void RunStretchCopy(const RasterJob& job, const RECT& r) {
    const Picks& picks = *job.src->picks;
    const int* columns = picks.columns.data() + (r.left - picks.left);
    for (int y = r.top; y < r.bottom; ++y) {
        const std::uint8_t* from = job.src->bitmap->Row(picks.rows[std::size_t(y - picks.top)]);
        std::uint8_t* to = job.dst->Row(y) + std::size_t(r.left) * Bytes;
        for (int i = 0; i < r.width(); ++i) std::memcpy(to + std::size_t(i) * Bytes, from + std::size_t(columns[i]) * Bytes, Bytes);
    }
}

// ... or converted to another direct-colour format, one instantiation per pair.
template <PixelFormat S, PixelFormat D>
void RunStretchConvertCopy(const RasterJob& job, const RECT& r) {
    constexpr const base::PixelFormatTraits& st = base::Traits(S);
    constexpr const base::PixelFormatTraits& dt = base::Traits(D);
    if constexpr (!st.indexed && !dt.indexed) {
        const Picks& picks = *job.src->picks;
        const int* columns = picks.columns.data() + (r.left - picks.left);
        for (int y = r.top; y < r.bottom; ++y) {
            const std::uint8_t* from = job.src->bitmap->Row(picks.rows[std::size_t(y - picks.top)]);
            std::uint8_t* to = job.dst->Row(y);
            for (int i = 0; i < r.width(); ++i)
                Px<D>::Store(to, r.left + i, DirectColorToValue(dt, DirectValueToColor(st, Px<S>::Load(from, columns[i]))));
        }
    }
}

// B,G,R to B,G,R,x, what a slide takes onto a 32-bit screen, through the picking row kernel: its
// four-byte loads stay inside the bitmap except after the last pixel of the top row when rows
// have no padding, so that row loads byte by byte.
void RunStretchBgr24ToBgrx32(const RasterJob& job, const RECT& r) {
    const Picks& picks = *job.src->picks;
    const Bitmap& src = *job.src->bitmap;
    const int* columns = picks.columns.data() + (r.left - picks.left);
    const int n = r.width();
    const bool padded = src.RowBytes() > 3 * src.Width();
    const bool streaming = std::size_t(n) * std::size_t(r.height()) * 4 >= kStreamingBytes;
    const PickRowFn pick = PickBgr24ToBgrx32For(streaming);
    std::vector<int> offsets(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) offsets[std::size_t(i)] = 3 * columns[i];
    // Bottom row first: the rows a decoder wrote last are the ones still in the caches.
    for (int y = r.bottom - 1; y >= r.top; --y) {
        const int sy = picks.rows[std::size_t(y - picks.top)];
        const std::uint8_t* from = src.Row(sy);
        std::uint8_t* to = job.dst->Row(y) + 4 * std::size_t(r.left);
        if (sy == 0 && !padded) {
            for (int i = 0; i < n; ++i) Px<PixelFormat::Bgrx32>::Store(to, i, Px<PixelFormat::Bgr24>::Load(from, columns[i]));
            continue;
        }
        // The row after next is fetched meanwhile: a picked row lies far from the one before,
        // where the prefetcher would not look.
        pick(from, offsets.data(), n, to, y - 2 >= r.top ? src.Row(picks.rows[std::size_t(y - 2 - picks.top)]) : nullptr);
    }
    if (streaming) StreamFence();
}

using KernelFn = void (*)(const RasterJob&, const RECT&);
template <std::size_t... I>
constexpr std::array<KernelFn, sizeof...(I)> MakeStretchConvertTable(std::index_sequence<I...>) {
    constexpr std::size_t N = base::kPixelFormatCount;
    return {&RunStretchConvertCopy<static_cast<PixelFormat>(I / N), static_cast<PixelFormat>(I % N)>...};
}
constexpr auto kStretchConvertCopy =
    MakeStretchConvertTable(std::make_index_sequence<std::size_t(base::kPixelFormatCount * base::kPixelFormatCount)>{});

void RunStretchCopyAnyWidth(const RasterJob& job, const RECT& r) {
    switch (PixelBytes(*job.dst)) {
    case 1: return RunStretchCopy<1>(job, r);
    case 2: return RunStretchCopy<2>(job, r);
    case 3: return RunStretchCopy<3>(job, r);
    default: return RunStretchCopy<4>(job, r);
    }
}

// The source is the plain one, offset by (dx, dy), or a stretched one.
bool Shifted(const RasterJob& j) { return j.src && !j.src->picks; }
bool Stretched(const RasterJob& j) { return j.src && j.src->picks; }

bool DirectToOtherDirect(const RasterJob& j) {
    const PixelFormat s = j.src->bitmap->Format(), d = j.dst->Format();
    return s != d && !base::IsIndexed(s) && !base::IsIndexed(d);
}

bool SubByteSamePhase(const RasterJob& j, const RECT& r) {
    return j.src->bitmap->Format() == j.dst->Format() && Phase(*j.dst, r.left) == Phase(*j.dst, r.left + j.src->dx);
}

struct FastPath {
    bool (*matches)(const RasterJob&, const RECT&);
    void (*run)(const RasterJob&, const RECT&);
};

constexpr std::array<FastPath, 11> kFastPaths{{
    {[](const RasterJob& j, const RECT&) { return j.rop == kCopy && WholeBytes(j) && Shifted(j) && SourceUnconverted(j); },
     &RunCopy},
    {[](const RasterJob& j, const RECT&) {
         return WholeBytes(j) && (j.rop == kBlack || j.rop == kWhite || (j.rop == kPatCopy && j.pattern->Solid()));
     },
     &RunFill},
    {[](const RasterJob& j, const RECT&) { return j.rop == kPatCopy && WholeBytes(j); }, &RunPatternTile},
    {[](const RasterJob& j, const RECT&) { return j.rop == kDissolve && WholeBytes(j) && Shifted(j) && SourceUnconverted(j); },
     &RunDissolve},
    {[](const RasterJob& j, const RECT& r) {
         return j.rop == kDissolve && !WholeBytes(j) && Shifted(j) && SourceUnconverted(j) && SubByteSamePhase(j, r);
     },
     [](const RasterJob& j, const RECT& r) {
         RunPackedBytes(j, r, [](std::uint8_t p, std::uint8_t s, std::uint8_t d) { return std::uint8_t(s ^ (p & (d ^ s))); });
     }},
    {[](const RasterJob& j, const RECT& r) {
         return j.rop == kCopy && !WholeBytes(j) && Shifted(j) && SourceUnconverted(j) && SubByteSamePhase(j, r);
     },
     [](const RasterJob& j, const RECT& r) {
         RunPackedBytes(j, r, [](std::uint8_t, std::uint8_t s, std::uint8_t) { return s; });
     }},
    {[](const RasterJob& j, const RECT&) { return j.rop == kCopy && Shifted(j) && DirectToOtherDirect(j); }, &RunConvertCopy},
    {[](const RasterJob& j, const RECT&) { return j.rop == kPatCopy && !WholeBytes(j); },
     [](const RasterJob& j, const RECT& r) {
         RunPackedBytes(j, r, [](std::uint8_t p, std::uint8_t, std::uint8_t) { return p; });
     }},
    {[](const RasterJob& j, const RECT&) { return j.rop == kCopy && WholeBytes(j) && Stretched(j) && SourceUnconverted(j); },
     &RunStretchCopyAnyWidth},
    {[](const RasterJob& j, const RECT&) {
         return j.rop == kCopy && Stretched(j) && j.src->bitmap->Format() == PixelFormat::Bgr24 &&
                j.dst->Format() == PixelFormat::Bgrx32;
     },
     &RunStretchBgr24ToBgrx32},
    {[](const RasterJob& j, const RECT&) { return j.rop == kCopy && Stretched(j) && DirectToOtherDirect(j); },
     [](const RasterJob& j, const RECT& r) {
         kStretchConvertCopy[std::size_t(j.src->bitmap->Format()) * base::kPixelFormatCount + std::size_t(j.dst->Format())](j, r);
     }},
}};

}  // namespace

void RunRasterGeneric(const RasterJob& job, const RECT& r) {
    Bitmap& dst = *job.dst;
    const LoadRowFn load = LoadRowFor(dst.Format());
    const StoreRowFn store = StoreRowFor(dst.Format());
    const std::uint32_t mask = ValueMask(dst.Format());
    const bool usesP = RopUsesPattern(job.rop), usesS = RopUsesSource(job.rop), usesD = RopUsesDest(job.rop);
    const std::size_t n = std::size_t(r.width());
    std::vector<std::uint32_t> p(n, 0), s(n, 0), d(n, 0), fetched(n, 0);
    const LoadRowFn srcLoad = usesS ? LoadRowFor(job.src->bitmap->Format()) : nullptr;
    const Picks* picks = usesS ? job.src->picks : nullptr;
    for (int y = r.top; y < r.bottom; ++y) {
        std::uint8_t* row = dst.Row(y);
        if (usesD) load(row, r.left, int(n), d.data());
        if (picks) {
            const std::uint8_t* from = job.src->bitmap->Row(picks->rows[std::size_t(y - picks->top)]);
            for (std::size_t i = 0; i < n; ++i)
                srcLoad(from, picks->columns[std::size_t(r.left - picks->left) + i], 1, &fetched[i]);
        } else if (usesS) {
            srcLoad(job.src->bitmap->Row(y + job.src->dy), r.left + job.src->dx, int(n), fetched.data());
        }
        if (usesS) job.src->converter->Convert(fetched.data(), s.data(), int(n));
        if (usesP)
            for (std::size_t i = 0; i < n; ++i) p[i] = job.pattern->At(r.left + int(i), y);
        if (job.rop == 0xCC) {
            store(row, r.left, int(n), s.data());  // a converting copy: nothing to combine
            continue;
        }
        for (std::size_t i = 0; i < n; ++i) d[i] = ApplyRop(job.rop, p[i], s[i], d[i]) & mask;
        store(row, r.left, int(n), d.data());
    }
}

void RunRaster(const RasterJob& job, const RECT& rect) {
    if (IsRectEmpty(rect)) return;
    for (const FastPath& path : kFastPaths) {
        if (path.matches(job, rect)) {
            path.run(job, rect);
            return;
        }
    }
    RunRasterGeneric(job, rect);
}

}  // namespace gdi::detail
