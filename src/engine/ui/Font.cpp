/*
 * Loads a font file into memory, refuses it unless its tables and outlines pass a bounds check,
 * then answers layout metrics and bakes glyphs into shared texture pages. Load runs CheckFont
 * before stb_truetype parses the bytes, records 256 advances in font units and caches the outcome,
 * null for a failure. The metric methods convert font units with Scale when asked, so they need no
 * baked atlas. AtlasFor bakes a size on its first request and returns the stored atlas afterwards.
 * The cache and the page list are the shared state; a font also co-owns the pages it uses, so it
 * outlives a ClearCache.
 */
#include "engine/ui/Font.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

#include <stb/stb_rect_pack.h>
#include <stb/stb_truetype.h>

#include "engine/core/Log.h"
#include "engine/core/Paths.h"

namespace bl {

// Keeps the stb_truetype type out of the header. The info points into the owning font's m_data, so
// those bytes must not move or change once stbtt_InitFont has run.
struct FontInfoHolder {
    stbtt_fontinfo info;
};

// One shared texture with the packer state that remembers where free space is left, so later sizes
// can be added to it. A copy would end the same packing context twice, which is why pages are
// handed around by shared_ptr.
struct AtlasPage {
    TexturePtr texture;
    stbtt_pack_context pack{};
    bool open = false;
    ~AtlasPage() {
        // Only a context that stbtt_PackBegin set up may be ended; open stays false when that call
        // failed.
        if (open) stbtt_PackEnd(&pack);
    }
};

namespace {

// ---- structure check ------------------------------------------------------
// stb_truetype trusts every offset in the file; a truncated or damaged font reads
// out of bounds and crashes. Before it sees a font, every table it reads is
// checked to lie inside the file and the tables it indexes (loca, glyf, hmtx,
// cmap, kern) to be consistent, including each glyph outline.

struct FontBytes {
    const unsigned char* data;
    std::size_t size;
    // Subtracts instead of adding so that a huge offset cannot wrap around. With size 100, at 90
    // passes for n = 10 and fails for n = 11.
    bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
    // Font files are big-endian. These readers do no bounds check of their own: the caller must
    // have proved the range first.
    std::uint32_t U16(std::size_t at) const { return std::uint32_t(data[at]) << 8 | data[at + 1]; }
    std::int32_t S16(std::size_t at) const { return std::int16_t(U16(at)); }
    std::uint32_t U32(std::size_t at) const { return U16(at) << 16 | U16(at + 2); }
};

// A missing table is the default value, with present false, which keeps it apart from a table that
// exists with length 0.
struct TableRef {
    std::size_t offset = 0, length = 0;
    bool present = false;
};

// Adds up the bytes a simple outline needs and compares them with the glyph's length. One contour
// of 4 points without instructions, whose flag byte 8 is followed by repeat count 3, needs 14 + 2
// flag bytes + 8 x bytes + 8 y bytes = 32.
bool CheckSimpleGlyph(const FontBytes& f, std::size_t at, std::size_t len, int contours) {
    // 10 header bytes, a 2-byte end index per contour and the 2-byte instruction count. This must
    // fit before the reads below, which lie inside it.
    std::size_t need = 10 + 2 * std::size_t(contours) + 2;
    if (len < need) return false;
    // Contour ends are point indices, so the last one plus 1 is the number of points.
    const std::size_t points = contours == 0 ? 0 : f.U16(at + 10 + 2 * (contours - 1)) + 1;
    const std::size_t instructions = f.U16(at + 10 + 2 * contours);
    std::size_t p = at + need + instructions;
    const std::size_t end = at + len;
    if (p > end) return false;
    std::size_t xBytes = 0, yBytes = 0;
    for (std::size_t n = 0; n < points;) {
        if (p >= end) return false;
        const unsigned flags = f.data[p++];
        std::size_t repeat = 1;
        if (flags & 8) {
            if (p >= end) return false;
            repeat += f.data[p++];
        }
        // A short coordinate takes one byte, one equal to the previous takes none, and a full
        // delta takes two. The same flag applies to every point of its run, hence the
        // multiplication by repeat.
        const std::size_t x = (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
        const std::size_t y = (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
        xBytes += x * repeat;
        yBytes += y * repeat;
        n += repeat;
    }
    return p + xBytes + yBytes <= end;
}

// Walks the component records of a composite glyph and collects the glyphs they refer to in parts,
// which CheckFont later searches for cycles. Each round advances at least 6 bytes, so the loop
// ends at the last record or at the glyph's end.
bool CheckComposite(const FontBytes& f, std::size_t at, std::size_t len, std::uint32_t numGlyphs,
                    std::vector<std::uint32_t>& parts) {
    std::size_t p = at + 10;
    const std::size_t end = at + len;
    while (true) {
        if (p + 4 > end) return false;
        const unsigned flags = f.U16(p);
        const std::uint32_t glyph = f.U16(p + 2);
        if (glyph >= numGlyphs) return false;
        parts.push_back(glyph);
        // Arguments are two words or two bytes, followed by an optional transform of 2, 4 or 8
        // bytes. Flags 1 and 8 together make a record of 4 + 4 + 2 = 10 bytes.
        p += 4 + ((flags & 1) ? 4 : 2);
        if (flags & 8)
            p += 2;
        else if (flags & 64)
            p += 4;
        else if (flags & 128)
            p += 8;
        if (p > end) return false;
        if (!(flags & 32)) return true;
    }
}

// Returns false with the reason in why at the first inconsistency. Checks go from the outside in:
// header, directory, tables, then contents, because each step reads through offsets and counts
// that the one before has bounded.
bool CheckFont(const std::vector<unsigned char>& bytes, std::string& why, bool& useGpos) {
    const FontBytes f{bytes.data(), bytes.size()};
    auto fail = [&](const char* what) {
        why = what;
        return false;
    };
    if (!f.Has(0, 12)) return fail("shorter than a font header");
    std::size_t base = 0;
    if (f.U32(0) == 0x74746366) { // 'ttcf': a collection; the first font is used
        if (!f.Has(0, 16) || f.U32(8) == 0) return fail("damaged collection header");
        // Only the directory is found through base. Table offsets inside a collection still count
        // from the start of the file, so they are used below without adding it.
        base = f.U32(12);
        if (!f.Has(base, 12)) return fail("collection points past the end");
    }
    const std::uint32_t version = f.U32(base);
    if (version != 0x00010000 && version != 0x74727565 && version != 0x4f54544f)
        return fail("not a TrueType or OpenType font");
    const std::size_t numTables = f.U16(base + 4);
    if (!f.Has(base + 12, 16 * numTables)) return fail("table directory past the end");
    std::map<std::string, TableRef> tables;
    for (std::size_t i = 0; i < numTables; ++i) {
        const std::size_t rec = base + 12 + 16 * i;
        TableRef t{f.U32(rec + 8), f.U32(rec + 12), true};
        if (!f.Has(t.offset, t.length)) return fail("a table lies past the end of the file (truncated?)");
        tables[std::string(reinterpret_cast<const char*>(f.data + rec), 4)] = t;
    }
    // Tests with count first because operator[] alone would insert an empty entry for a missing
    // tag.
    auto table = [&](const char* tag) { return tables.count(tag) ? tables[tag] : TableRef{}; };
    const TableRef head = table("head"), hhea = table("hhea"), hmtx = table("hmtx"), maxp = table("maxp"),
                   cmap = table("cmap"), loca = table("loca"), glyf = table("glyf"), kern = table("kern");
    // The minimum lengths here also cover the fixed-offset reads further down, such as head + 50,
    // hhea + 34 and maxp + 4.
    if (!cmap.present || cmap.length < 4) return fail("no cmap table");
    if (!head.present || head.length < 54) return fail("no head table");
    if (!hhea.present || hhea.length < 36) return fail("no hhea table");
    if (!maxp.present || maxp.length < 6) return fail("no maxp table");
    if (!hmtx.present) return fail("no hmtx table");
    const std::uint32_t numGlyphs = f.U16(maxp.offset + 4);
    const std::uint32_t hMetrics = f.U16(hhea.offset + 34);
    // Glyphs beyond hMetrics reuse the last advance, so there must be at least one record. Each
    // takes 4 bytes: 200 metrics need 800.
    if (hMetrics == 0 || hMetrics > numGlyphs || hmtx.length < 4 * std::size_t(hMetrics))
        return fail("hmtx table too short for its metrics");

    // The character map: every subtable within the table, with its counts.
    const std::size_t subtables = f.U16(cmap.offset + 2);
    if (cmap.length < 4 + 8 * subtables) return fail("cmap directory past the table");
    for (std::size_t i = 0; i < subtables; ++i) {
        const std::size_t off = f.U32(cmap.offset + 4 + 8 * i + 4);
        if (off + 4 > cmap.length) return fail("cmap subtable past the table");
        const std::size_t at = cmap.offset + off;
        const unsigned format = f.U16(at);
        std::size_t length = 0;
        if (format == 0 || format == 2 || format == 4 || format == 6)
            length = f.U16(at + 2);
        else if (format == 12 || format == 13) {
            // The general check above covers only 4 bytes, while these formats keep their length
            // at byte 4 and their group count at byte 12. Three groups need 16 + 3 * 12 = 52
            // bytes.
            if (off + 16 > cmap.length) return fail("cmap subtable past the table");
            length = f.U32(at + 4);
            if (length < 16 + 12 * std::size_t(f.U32(at + 12))) return fail("cmap groups past the subtable");
        } else
            continue; // formats stb_truetype never reads
        if (off + length > cmap.length) return fail("cmap subtable past the table");
        // The field at byte 6 holds twice the segment count. A value of 4 means 2 segments, which
        // need 16 + 8 * 2 = 32 bytes. The length is tested against 14 first so that this field is
        // known to be inside.
        if (format == 4 && (length < 14 || length < 16 + 8 * std::size_t(f.U16(at + 6) / 2)))
            return fail("cmap segments past the subtable");
        if (format == 6 && (length < 10 || length < 10 + 2 * std::size_t(f.U16(at + 8))))
            return fail("cmap entries past the subtable");
        if (format == 0 && length < 262) return fail("cmap byte table too short");
    }

    // Outlines: loca in order and inside glyf, every glyph parsable, composites
    // without cycles (stb_truetype follows them recursively).
    if (glyf.present) {
        if (!loca.present) return fail("glyf without loca");
        const bool longOffsets = f.U16(head.offset + 50) != 0;
        const std::size_t entry = longOffsets ? 4 : 2;
        // There is one entry more than there are glyphs, because a glyph ends where the next
        // begins.
        if (loca.length < entry * (std::size_t(numGlyphs) + 1)) return fail("loca table too short");
        std::vector<std::vector<std::uint32_t>> parts(numGlyphs);
        std::size_t prev = 0;
        // Entry g closes glyph g - 1, so the loop includes numGlyphs. Offsets 0, 40, 40 describe a
        // 40-byte glyph 0 and an empty glyph 1, which has no outline to check. Short entries store
        // half the offset.
        for (std::uint32_t g = 0; g <= numGlyphs; ++g) {
            const std::size_t off =
                longOffsets ? f.U32(loca.offset + 4 * g) : 2 * std::size_t(f.U16(loca.offset + 2 * g));
            if (off < prev || off > glyf.length) return fail("loca offsets out of order or past glyf");
            if (g > 0 && off > prev) {
                const std::size_t at = glyf.offset + prev, len = off - prev;
                if (len < 10) return fail("glyph shorter than its header");
                const int contours = f.S16(at);
                const bool ok = contours >= 0 ? CheckSimpleGlyph(f, at, len, contours)
                                              : CheckComposite(f, at, len, numGlyphs, parts[g - 1]);
                if (!ok) return fail("a glyph outline runs past its data");
            }
            prev = off;
        }
        // Depth-first over composites: a cycle or nesting past 8 levels is refused.
        std::vector<int> state(numGlyphs, 0); // 0 unseen, 1 on the path, 2 done
        std::vector<std::pair<std::uint32_t, std::size_t>> stack;
        for (std::uint32_t g = 0; g < numGlyphs; ++g) {
            // Simple and empty glyphs have no parts and cannot start a cycle; composites already
            // reached from another glyph are finished.
            if (state[g] || parts[g].empty()) continue;
            stack.push_back({g, 0});
            state[g] = 1;
            while (!stack.empty()) {
                auto& [glyph, next] = stack.back();
                if (next == parts[glyph].size()) {
                    state[glyph] = 2;
                    stack.pop_back();
                    continue;
                }
                // Advances next before anything is pushed: push_back may move the stack's storage
                // and leave these references dangling. The next round binds them again.
                const std::uint32_t child = parts[glyph][next++];
                // A child still on the path closes a loop. The same message is given when the path
                // has grown past eight composites.
                if (state[child] == 1 || stack.size() > 8)
                    return fail("composite glyphs refer to each other in a cycle");
                if (state[child] == 0 && !parts[child].empty()) {
                    state[child] = 1;
                    stack.push_back({child, 0});
                } else {
                    state[child] = 2;
                }
            }
        }
    } else if (!table("CFF ").present) {
        return fail("no glyph outlines (glyf or CFF)");
    }
    if (kern.present && kern.length >= 4 && f.U16(kern.offset + 2) >= 1) {
        // The pair count sits at byte 10 and each pair takes 6 bytes after an 18-byte prefix, so
        // 100 pairs need 618 bytes.
        if (kern.length < 18 || kern.length < 18 + 6 * std::size_t(f.U16(kern.offset + 10)))
            return fail("kern pairs past the table");
    }
    // stb_truetype walks the positioning table's lookups without any bounds; its
    // pair kerning is only trusted from fonts we ship with the system.
    useGpos = false;
    return true;
}

std::map<std::string, std::shared_ptr<Font>>& Cache() {
    static std::map<std::string, std::shared_ptr<Font>> cache; // null entries = reported failures
    return cache;
}

// Every font's glyph pages, oldest first; new sizes go into the newest.
std::vector<std::shared_ptr<AtlasPage>>& SharedPages() {
    static std::vector<std::shared_ptr<AtlasPage>> pages;
    return pages;
}
} // namespace

// Drawable maps every input into 32..255, so the index needs no bounds check and an unsupported
// character gives the '?' glyph.
const BakedGlyph& GlyphAtlas::Get(uint32_t codepoint) const {
    return Glyphs[Font::Drawable(codepoint)];
}

// Defined here because destroying m_info needs the full FontInfoHolder, which the header only
// declares.
Font::~Font() = default;

const std::string& Font::DefaultPath(bool bold) {
#ifdef __EMSCRIPTEN__
    // A page sees no system fonts: the web build packs the same two files with the assets.
    static const std::string regular = (Paths::AssetRoot() / "Fonts/DejaVuSans.ttf").string();
    static const std::string boldPath = (Paths::AssetRoot() / "Fonts/DejaVuSans-Bold.ttf").string();
#else
    static const std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    static const std::string boldPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
#endif
    return bold ? boldPath : regular;
}

// Shares Load's cache, and is null when the default file cannot be used.
std::shared_ptr<Font> Font::Default(bool bold) {
    return Load(DefaultPath(bold));
}

// A font that is still held can go on baking; its next new size starts a fresh page, since the
// shared list is empty.
void Font::ClearCache() {
    Cache().clear();
    SharedPages().clear(); // fonts still held keep the pages they use
}

std::shared_ptr<Font> Font::Load(const std::string& path) {
    auto& cache = Cache();
    // A cached null is returned as it is, so a path that failed is neither read nor logged again
    // until ClearCache.
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::shared_ptr<Font> font(new Font());
    font->m_path = path;
    // Read at its size: a growing vector would keep up to twice the file for the
    // font's whole life (stb_truetype reads it at every glyph and metric). A
    // directory or missing file has no size and reads as empty.
    std::error_code ec;
    const auto size = std::filesystem::file_size(path, ec);
    std::ifstream in(path, std::ios::binary);
    if (!ec && size > 0 && in) {
        font->m_data.resize(size_t(size));
        // A short read empties the buffer, so a partly filled one is treated like a missing file.
        if (!in.read(reinterpret_cast<char*>(font->m_data.data()), std::streamsize(size)))
            font->m_data.clear();
    }
    font->m_info = std::make_unique<FontInfoHolder>();
    std::string why = "cannot read the file";
    bool useGpos = true;
    // The order matters: an empty buffer skips the checks and keeps the initial reason, and
    // stb_truetype parses only bytes that CheckFont has passed.
    const bool ok = !font->m_data.empty() && CheckFont(font->m_data, why, useGpos) &&
                    stbtt_InitFont(&font->m_info->info, font->m_data.data(),
                                   stbtt_GetFontOffsetForIndex(font->m_data.data(), 0)) != 0;
    if (!ok) {
        Log::Errorf("Font missing or unreadable: {} ({}; texts using it are not drawn)", path, why);
        cache[path] = nullptr;
        return nullptr;
    }
    // With gpos at 0, stb_truetype takes kerning from the kern table, whose size CheckFont has
    // tested. The comparison is on the path text, so another spelling of a default path also loses
    // gpos.
    if (!useGpos && path != DefaultPath(false) && path != DefaultPath(true)) font->m_info->info.gpos = 0;
    stbtt_GetFontVMetrics(&font->m_info->info, &font->m_ascent, &font->m_descent, &font->m_lineGap);
    for (uint32_t c = 0; c < 256; ++c) {
        int adv = 0, lsb = 0;
        stbtt_GetCodepointHMetrics(&font->m_info->info, int(Drawable(c)), &adv, &lsb);
        font->m_advance[c] = float(adv);
    }
    cache[path] = font;
    return font;
}

// Descent is negative, so the difference is the full span. Ascent 1900 and descent -500 give 2400
// units: at size 24 the scale is 0.01, the ascent 19 and the descent -5. The lower limit of 1
// prevents a division by zero.
float Font::Scale(float size) const {
    return size / float(std::max(1, m_ascent - m_descent));
}
float Font::Ascent(float size) const {
    return float(m_ascent) * Scale(size);
}
float Font::Descent(float size) const {
    return float(m_descent) * Scale(size);
}
float Font::LineHeight(float size) const {
    return float(m_ascent - m_descent + m_lineGap) * Scale(size);
}

float Font::Advance(uint32_t codepoint, float size) const {
    return m_advance[Drawable(codepoint)] * Scale(size);
}

// A correction to add to the advance between a and b; negative values pull the pair together.
float Font::Kerning(uint32_t a, uint32_t b, float size) const {
    return float(stbtt_GetCodepointKernAdvance(&m_info->info, int(Drawable(a)), int(Drawable(b)))) *
           Scale(size);
}

int Font::ClampPixelSize(int px) {
    return std::clamp(px, 6, 96);
}

const GlyphAtlas& Font::AtlasFor(int pixelSize) {
    // Clamping comes before the lookup, so requests for 96 and 200 share one atlas. The caller has
    // to scale by the atlas's PixelSize, not by the size it asked for.
    pixelSize = ClampPixelSize(pixelSize);
    auto& slot = m_atlases[pixelSize];
    if (slot) return *slot;
    slot = std::make_unique<GlyphAtlas>();
    GlyphAtlas& atlas = *slot;
    atlas.PixelSize = pixelSize;
    stbtt_packedchar chars[256] = {};
    stbtt_pack_range ranges[2] = {};
    // A positive size is the ascent-to-descent height, the same sizing as Scale().
    for (auto& r : ranges)
        r.font_size = float(pixelSize);
    // The two ranges cover 32..126 and 160..255. Their output pointers are shifted by the first
    // code point, so chars is indexed directly by character.
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 95;
    ranges[0].chardata_for_range = chars + 32;
    ranges[1].first_unicode_codepoint_in_range = 160;
    ranges[1].num_chars = 96;
    ranges[1].chardata_for_range = chars + 160;
    std::vector<std::shared_ptr<AtlasPage>>& pages = SharedPages();
    std::shared_ptr<AtlasPage> page;
    // The newest page first; a fresh one when this size does not fit there any more
    // (the largest size fits an empty page).
    for (int attempt = 0; attempt < 2 && !page; ++attempt) {
        // The first try uses the newest page if there is one; the second always opens a new page.
        if (attempt == 1 || pages.empty()) {
            auto fresh = std::make_shared<AtlasPage>();
            fresh->texture = Texture::FromPixels(PageSize, PageSize, TextureFormat::R8, nullptr);
            fresh->texture->Name = "glyph page " + std::to_string(pages.size());
            fresh->texture->SetWrap(TextureWrap::Clamp);
            // The packer draws straight into the texture's pixels and keeps this pointer for later
            // sizes. A padding of 1 leaves a gap between glyphs so that filtering does not pick up
            // a neighbour.
            fresh->open = stbtt_PackBegin(&fresh->pack, fresh->texture->Pixels().data(), PageSize, PageSize,
                                          0, 1, nullptr) != 0;
            if (!fresh->open) break;
            stbtt_PackSetOversampling(&fresh->pack, 1, 1);
            pages.push_back(std::move(fresh));
        }
        const std::shared_ptr<AtlasPage>& candidate = pages.back();
        // A failed attempt may have filled some records with positions on the previous page, so
        // they are cleared before trying another.
        std::fill(std::begin(chars), std::end(chars), stbtt_packedchar{});
        if (stbtt_PackFontRanges(&candidate->pack, m_data.data(), 0, ranges, 2)) page = candidate;
    }
    if (!page) {
        Log::Errorf("Font {}: glyphs of {} px do not fit an atlas page", m_path, pixelSize);
        // chars still describes the last attempt, which was made on the newest page. The glyphs
        // that fitted are used from there, and the rest keep zeroed records and draw empty quads.
        if (!pages.empty()) page = pages.back();
    }
    // Several sizes may land on the same page; it is listed once, so PageCount counts distinct
    // pages.
    if (page && std::find(m_pages.begin(), m_pages.end(), page) == m_pages.end()) m_pages.push_back(page);
    if (page) page->texture->MarkChanged();
    atlas.Atlas = page ? page->texture : Texture::White();
    const int side = PageSize;
    const float inv = 1.f / float(side);
    for (int c = 0; c < 256; ++c) {
        const stbtt_packedchar& pc = chars[c];
        BakedGlyph& g = atlas.Glyphs[c];
        g.X0 = pc.xoff;
        g.Y0 = pc.yoff;
        g.X1 = pc.xoff2;
        g.Y1 = pc.yoff2;
        // Texel positions become 0..1 coordinates: x0 = 512 on a 2048 page gives 0.25.
        g.Uv = Vec4(float(pc.x0) * inv, float(pc.y0) * inv, float(pc.x1) * inv, float(pc.y1) * inv);
    }
    // Codes outside both packed ranges have no glyph of their own and borrow the '?' rectangle.
    // This has to follow the loop above, which fills in '?' and would overwrite the copies.
    for (int c = 0; c < 32; ++c)
        atlas.Glyphs[c] = atlas.Glyphs['?'];
    for (int c = 127; c < 160; ++c)
        atlas.Glyphs[c] = atlas.Glyphs['?'];
    return atlas;
}

} // namespace bl
