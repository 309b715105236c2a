#include "platform/gdi/FontCache.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <limits>

namespace gdi {
namespace {

constexpr int kBoldWeight = 600;   // LOGFONT weights from here on ask for a bold face
constexpr int kDefaultEm = 11;     // lfHeight 0: the default size

int CeilPixels(FT_Pos v) { return int((v + 63) >> 6); }

// The font's cell (ascent and descent) in font units, from its Windows metrics when it has them.
void CellUnits(FT_Face face, int& ascent, int& descent) {
    ascent = int(face->ascender);
    descent = -int(face->descender);
    if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
        if (int(os2->usWinAscent) + int(os2->usWinDescent) > 0) {
            ascent = int(os2->usWinAscent);
            descent = int(os2->usWinDescent);
        }
    }
}

// The em size in pixels for a LOGFONT height: negative is the character height (the em),
// positive the cell height (ascent + descent).
int EmPixels(FT_Face face, int lfHeight) {
    // The most negative height has no positive counterpart in int; it asks for the largest em.
    if (lfHeight == std::numeric_limits<int>::min()) return std::numeric_limits<int>::max();
    if (lfHeight < 0) return -lfHeight;
    if (lfHeight == 0) return kDefaultEm;
    int ascent = 0, descent = 0;
    CellUnits(face, ascent, descent);
    if (ascent + descent <= 0 || face->units_per_EM == 0) return lfHeight;
    return std::max(1, int(std::lround(double(lfHeight) * face->units_per_EM / (ascent + descent))));
}

// A bitmap in any pixel mode FreeType produces, as one byte a pixel, 1 = ink.
void CopyBits(const FT_Bitmap& bitmap, GlyphBitmap& out) {
    out.width = int(bitmap.width);
    out.height = int(bitmap.rows);
    out.bits.assign(std::size_t(out.width) * std::size_t(out.height), 0);
    for (int y = 0; y < out.height; ++y) {
        const unsigned char* row = bitmap.buffer + std::ptrdiff_t(y) * bitmap.pitch;
        if (bitmap.pitch < 0) row = bitmap.buffer + std::ptrdiff_t(out.height - 1 - y) * -bitmap.pitch;
        for (int x = 0; x < out.width; ++x) {
            bool ink = false;
            switch (bitmap.pixel_mode) {
            case FT_PIXEL_MODE_MONO: ink = (row[x >> 3] >> (7 - (x & 7))) & 1; break;
            case FT_PIXEL_MODE_GRAY: ink = row[x] >= 128; break;
            case FT_PIXEL_MODE_BGRA: ink = row[4 * x + 3] >= 128; break;
            default: ink = false; break;
            }
            out.bits[std::size_t(y) * std::size_t(out.width) + std::size_t(x)] = ink ? 1 : 0;
        }
    }
}

}  // namespace

// ---- FontFace ------------------------------------------------------------------------------

FontFace::FontFace(FT_FaceRec_* face, int lfHeight, bool emboldenGlyphs, bool slantGlyphs)
    : face_(face), embolden_(emboldenGlyphs), slant_(slantGlyphs) {
    const FT_Size_Metrics& m = face_->size->metrics;
    // The cell as Windows sizes it: the font's ascent and descent scaled to the em and rounded;
    // a requested cell height is met exactly.
    int ascentUnits = 0, descentUnits = 0;
    CellUnits(face_, ascentUnits, descentUnits);
    const double scale = face_->units_per_EM ? double(m.y_ppem) / face_->units_per_EM : 0.0;
    metrics_.ascent = int(std::lround(ascentUnits * scale));
    metrics_.descent = int(std::lround(descentUnits * scale));
    if (scale == 0.0) {
        metrics_.ascent = CeilPixels(m.ascender);
        metrics_.descent = CeilPixels(-m.descender);
    }
    if (lfHeight > 0) metrics_.descent = std::max(0, lfHeight - metrics_.ascent);
    metrics_.height = metrics_.ascent + metrics_.descent;
    metrics_.maxCharWidth = CeilPixels(m.max_advance);
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face_, FT_SFNT_OS2));
    if (os2 && os2->xAvgCharWidth > 0 && face_->units_per_EM > 0)
        metrics_.aveCharWidth = int(std::lround(double(os2->xAvgCharWidth) * m.x_ppem / face_->units_per_EM));
    else
        metrics_.aveCharWidth = Glyph(U'x').advance;
    metrics_.aveCharWidth = std::max(1, metrics_.aveCharWidth);
}

FontFace::~FontFace() { FT_Done_Face(face_); }

const GlyphBitmap& FontFace::Glyph(char32_t codePoint) {
    auto it = glyphs_.find(codePoint);
    if (it == glyphs_.end()) it = glyphs_.emplace(codePoint, Render(codePoint)).first;
    return it->second;
}

GlyphBitmap FontFace::Render(char32_t codePoint) {
    GlyphBitmap out;
    const FT_UInt index = FT_Get_Char_Index(face_, FT_ULong(codePoint));
    // Hinted for monochrome, so stems land on whole pixels and advances are whole pixels.
    if (FT_Load_Glyph(face_, index, FT_LOAD_TARGET_MONO) != 0) return out;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (slant_) FT_GlyphSlot_Oblique(slot);
        if (embolden_) FT_GlyphSlot_Embolden(slot);
    }
    out.advance = int((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) return out;
    out.left = slot->bitmap_left;
    out.top = slot->bitmap_top;
    CopyBits(slot->bitmap, out);
    return out;
}

// ---- FontCache -----------------------------------------------------------------------------

FontCache& FontCache::Instance() {
    static FontCache cache;
    return cache;
}

FontCache::FontCache() {
    if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
}

FontCache::~FontCache() {
    faces_.clear();
    if (library_) FT_Done_FreeType(library_);
    // fontconfig keeps its configuration and caches for the process; hand them back too, so
    // that leak checkers see a clean exit.
    FcFini();
}

FontFace* FontCache::FaceFor(const LOGFONT& font) {
    const bool bold = font.lfWeight >= kBoldWeight;
    Key key{font.lfFaceName, font.lfHeight, bold, font.lfItalic};
    auto it = faces_.find(key);
    if (it == faces_.end()) {
        std::unique_ptr<FontFace> face = Open(font);
        if (!face) return nullptr;  // not kept: a font installed later can still be found
        it = faces_.emplace(std::move(key), std::move(face)).first;
    }
    return it->second.get();
}

std::unique_ptr<FontFace> FontCache::Open(const LOGFONT& font) {
    if (!library_) return nullptr;
    const bool bold = font.lfWeight >= kBoldWeight;

    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return nullptr;
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(font.lfFaceName.c_str()));
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(std::clamp(font.lfWeight, 1, 1000)));
    FcPatternAddInteger(pattern, FC_SLANT, font.lfItalic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return nullptr;

    std::string file;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch && path)
        file = reinterpret_cast<const char*>(path);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // fontconfig's own synthesis rules report the requested weight and slant for a face that
    // lacks them, and say so by asking for emboldening and a shear instead.
    FcBool emboldenAsked = FcFalse;
    FcPatternGetBool(match, FC_EMBOLDEN, 0, &emboldenAsked);
    FcMatrix* matrix = nullptr;
    const bool shearAsked = FcPatternGetMatrix(match, FC_MATRIX, 0, &matrix) == FcResultMatch && matrix && matrix->xy != 0;
    FcPatternDestroy(match);
    if (file.empty()) return nullptr;

    FT_Face face = nullptr;
    if (FT_New_Face(library_, file.c_str(), index, &face) != 0) return nullptr;
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(EmPixels(face, font.lfHeight)));
    // The family may have no bold or italic member; then the regular glyphs are made so.
    const bool embolden = bold && (emboldenAsked || weight < FC_WEIGHT_DEMIBOLD);
    const bool slantGlyphs = font.lfItalic && (shearAsked || slant == FC_SLANT_ROMAN);
    return std::make_unique<FontFace>(face, font.lfHeight, embolden, slantGlyphs);
}

}  // namespace gdi
