#include "engine/text/FontFace.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb.h>

#include "engine/text/FontCheck.h"

namespace bl {

namespace {
// One FreeType library for the process: faces are created and used on the main thread.
FT_Library Library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        return FT_Init_FreeType(&l) == 0 ? l : nullptr;
    }();
    return lib;
}
uint16_t NextFaceId() {
    static uint16_t next = 0;
    return ++next;
}
} // namespace

struct FontFace::FreeTypeFace {
    FT_Face face = nullptr;
    float emPixels = 0; // the size the face is set to
    ~FreeTypeFace() {
        if (face) FT_Done_Face(face);
    }
};

FontFace::~FontFace() {
    if (m_hb) hb_font_destroy(m_hb);
}

std::unique_ptr<FontFace> FontFace::Load(const std::string& path, std::string& why) {
    std::unique_ptr<FontFace> f(new FontFace());
    f->m_path = path;
    // Read at its size: a growing vector would keep up to twice the file for the
    // face's whole life (FreeType and HarfBuzz read it in place). A folder has no size.
    std::error_code ec;
    const auto size = std::filesystem::is_regular_file(path, ec) ? std::filesystem::file_size(path, ec) : 0;
    std::ifstream in(path, std::ios::binary);
    if (ec || !in) {
        why = "cannot read the file";
        return nullptr;
    }
    if (size == 0) {
        why = "empty file";
        return nullptr;
    }
    f->m_data.resize(size_t(size));
    if (!in.read(reinterpret_cast<char*>(f->m_data.data()), std::streamsize(size))) {
        why = "cannot read the file";
        return nullptr;
    }
    if (!CheckFontStructure(f->m_data, why)) return nullptr;
    if (!Library()) {
        why = "FreeType did not start";
        return nullptr;
    }
    f->m_ft = std::make_unique<FreeTypeFace>();
    if (FT_New_Memory_Face(Library(), f->m_data.data(), FT_Long(f->m_data.size()), 0, &f->m_ft->face) != 0) {
        f->m_ft->face = nullptr;
        why = "FreeType cannot open it";
        return nullptr;
    }
    hb_blob_t* blob = hb_blob_create(reinterpret_cast<const char*>(f->m_data.data()),
                                     unsigned(f->m_data.size()), HB_MEMORY_MODE_READONLY, nullptr, nullptr);
    hb_face_t* face = hb_face_create(blob, 0);
    hb_blob_destroy(blob);
    f->m_upem = int(hb_face_get_upem(face));
    f->m_hb = hb_font_create(face);
    hb_face_destroy(face);
    // Positions in font units: the layout scales them to any size without reshaping.
    hb_font_set_scale(f->m_hb, f->m_upem, f->m_upem);
    f->m_id = NextFaceId();
    return f;
}

uint32_t FontFace::GlyphFor(uint32_t codepoint) const {
    hb_codepoint_t g = 0;
    return hb_font_get_nominal_glyph(m_hb, codepoint, &g) ? g : 0;
}

int FontFace::GlyphCount() const {
    return int(m_ft->face->num_glyphs);
}

int FontFace::Advance(uint32_t glyph) const {
    return int(hb_font_get_glyph_h_advance(m_hb, glyph));
}

bool FontFace::Rasterise(uint32_t glyph, float emPixels, GlyphBitmap& out) {
    FT_Face face = m_ft->face;
    if (m_ft->emPixels != emPixels) {
        if (FT_Set_Char_Size(face, 0, FT_F26Dot6(std::lround(emPixels * 64)), 72, 72) != 0) return false;
        m_ft->emPixels = emPixels;
    }
    // Light hinting snaps only vertically (the subset fonts carry no instructions, so
    // FreeType's auto-hinter does it): crisp baselines and x-heights, and advances
    // that stay those HarfBuzz laid out.
    if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_LIGHT) != 0) return false;
    if (FT_Render_Glyph(face->glyph, FT_RENDER_MODE_LIGHT) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.Width = int(bm.width);
    out.Height = int(bm.rows);
    out.Left = face->glyph->bitmap_left;
    out.Top = face->glyph->bitmap_top;
    out.Pixels.resize(size_t(out.Width) * size_t(out.Height));
    for (int y = 0; y < out.Height; ++y)
        if (out.Width > 0)
            std::memcpy(out.Pixels.data() + size_t(y) * size_t(out.Width),
                        bm.buffer + std::ptrdiff_t(y) * bm.pitch, size_t(out.Width));
    return true;
}

} // namespace bl
