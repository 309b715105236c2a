#pragma once
// The fonts text drawing uses: a LOGFONT is matched to a font file through fontconfig, opened
// once with FreeType at its pixel size, and its glyphs rendered monochrome on first use and
// kept. Monochrome keeps text exact in every pixel format: a glyph pixel is ink or it is not.
//
// One cache per process (FontCache::Instance), used on the GUI thread only. Faces and glyphs
// live until the process ends; references handed out stay valid that long.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/gdi/Gdi.h"

struct FT_FaceRec_;
struct FT_LibraryRec_;

namespace gdi {

// A rendered glyph: `bits` holds width x height bytes, row by row from the top, 1 = ink.
struct GlyphBitmap {
    int advance = 0;  // pen movement in pixels
    int left = 0;     // first column, relative to the pen
    int top = 0;      // first row, counted upwards from the baseline
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> bits;
};

struct FontMetrics {
    int height = 0;  // ascent + descent: the text cell
    int ascent = 0;
    int descent = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
};

class FontFace {
public:
    FontFace(FT_FaceRec_* face, int lfHeight, bool emboldenGlyphs, bool slantGlyphs);
    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    const FontMetrics& Metrics() const { return metrics_; }
    const GlyphBitmap& Glyph(char32_t codePoint);

private:
    GlyphBitmap Render(char32_t codePoint);

    FT_FaceRec_* face_;
    bool embolden_;
    bool slant_;
    FontMetrics metrics_;
    std::unordered_map<char32_t, GlyphBitmap> glyphs_;
};

class FontCache {
public:
    static FontCache& Instance();
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The face for a logical font; nullptr when no font file can be found or opened.
    FontFace* FaceFor(const LOGFONT& font);

private:
    FontCache();
    std::unique_ptr<FontFace> Open(const LOGFONT& font);

    using Key = std::tuple<std::string, int, bool, bool>;  // family, lfHeight, bold, italic
    FT_LibraryRec_* library_ = nullptr;
    std::map<Key, std::unique_ptr<FontFace>> faces_;
};

}  // namespace gdi
