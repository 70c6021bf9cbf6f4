/*
 * Walks an sfnt font held in memory and refuses it at the first inconsistency, leaving a short
 * reason in `why`. The table directory is checked first, and the sizes and counts read from one
 * table then bound the checks of the next. Glyph outlines are stepped through without being
 * decoded, and the parts each composite names are collected so that a final depth-first walk can
 * find cycles. The readers do no bounds checks of their own, so a length test has to come before
 * the reads that depend on it.
 */
#include "engine/text/FontCheck.h"

#include <cstdint>
#include <map>
#include <string>

namespace bl {
namespace {

// A view of the file's bytes with big-endian readers; it owns nothing, so the vector must outlive
// it. `Has` compares against `size - at` only after `at <= size`, so neither a huge offset nor a
// huge length can wrap round. The readers trust their caller to have checked the range.
struct FontBytes {
    const unsigned char* data;
    std::size_t size;
    bool Has(std::size_t at, std::size_t n) const { return at <= size && n <= size - at; }
    std::uint32_t U16(std::size_t at) const { return std::uint32_t(data[at]) << 8 | data[at + 1]; }
    // The narrowing to 16 bits brings back the sign: 0xFFFF reads as -1.
    std::int32_t S16(std::size_t at) const { return std::int16_t(U16(at)); }
    std::uint32_t U32(std::size_t at) const { return U16(at) << 16 | U16(at + 2); }
};

// A default-built one, with `present` false and length 0, stands for a table the font lacks.
struct TableRef {
    std::size_t offset = 0, length = 0;
    bool present = false;
};

// Adds up the bytes the outline's flags call for and compares the sum with the glyph's length; no
// coordinate is decoded. The caller has made sure that the 10-byte header is there.
bool CheckSimpleGlyph(const FontBytes& f, std::size_t at, std::size_t len, int contours) {
    // Header, one 16-bit end point per contour, then the instruction count. Two contours need 10 +
    // 4 + 2 = 16 bytes.
    std::size_t need = 10 + 2 * std::size_t(contours) + 2;
    if (len < need) return false;
    // End points are point indices, so the last one plus one is the number of points: contours
    // ending at 3 and 7 make 8 points.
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
        // A repeat byte follows this flag and counts the further points that share it: flag 9
        // followed by 3 covers four points, with 2 * 4 = 8 bytes each of x and y.
        if (flags & 8) {
            if (p >= end) return false;
            repeat += f.data[p++];
        }
        // The short bit means one byte. Without it, the second bit means the coordinate is
        // unchanged and takes no bytes, and otherwise it takes two. Flags 0x12 thus give one byte
        // of x and two of y.
        const std::size_t x = (flags & 2) ? 1 : (flags & 16) ? 0 : 2;
        const std::size_t y = (flags & 4) ? 1 : (flags & 32) ? 0 : 2;
        xBytes += x * repeat;
        yBytes += y * repeat;
        n += repeat;
    }
    // The x and y bytes follow the flags. Bytes left over are accepted, since glyphs may be
    // padded.
    return p + xBytes + yBytes <= end;
}

// Steps through the component records and adds each glyph they name to `parts`. Indices are
// checked against `numGlyphs` here, which lets the cycle search use them as vector indices
// unchecked.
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
        // Four bytes of flags and glyph index, then the two arguments as words or bytes, then at
        // most one form of scale. Flags 0x29 make a record of 4 + 4 + 2 = 10 bytes with another
        // after it.
        p += 4 + ((flags & 1) ? 4 : 2);
        if (flags & 8)
            p += 2;
        else if (flags & 64)
            p += 4;
        else if (flags & 128)
            p += 8;
        if (p > end) return false;
        // Bit 32 announces another component; without it the list is complete.
        if (!(flags & 32)) return true;
    }
}

} // namespace

// Returns true when every check passes and leaves `why` untouched then; on failure `why` holds the
// reason.
bool CheckFontStructure(const std::vector<unsigned char>& bytes, std::string& why) {
    const FontBytes f{bytes.data(), bytes.size()};
    auto fail = [&](const char* what) {
        why = what;
        return false;
    };
    if (!f.Has(0, 12)) return fail("shorter than a font header");
    std::size_t base = 0;
    if (f.U32(0) == 0x74746366) { // 'ttcf': a collection; the first font is used
        if (!f.Has(0, 16) || f.U32(8) == 0) return fail("damaged collection header");
        // Only the directory is found through `base`. The table offsets in it count from the start
        // of the file, in a collection too, so `base` is not added to them below.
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
        // The length is rounded up to a multiple of four for the range test: a table of 10 bytes
        // at offset 100 needs the file to reach byte 112.
        TableRef t{f.U32(rec + 8), f.U32(rec + 12), true};
        // Tables are padded to four bytes (fontTools and every font tool write them so): a
        // file that ends inside the last table's padding has lost its end.
        if (!f.Has(t.offset, (t.length + 3) & ~std::size_t(3)))
            return fail("a table lies past the end of the file (truncated?)");
        tables[std::string(reinterpret_cast<const char*>(f.data + rec), 4)] = t;
    }
    // Looks the tag up before indexing, so asking for an absent table adds no entry to the map.
    auto table = [&](const char* tag) { return tables.count(tag) ? tables[tag] : TableRef{}; };
    const TableRef head = table("head"), hhea = table("hhea"), hmtx = table("hmtx"), maxp = table("maxp"),
                   cmap = table("cmap"), loca = table("loca"), glyf = table("glyf"), kern = table("kern");
    if (!cmap.present || cmap.length < 4) return fail("no cmap table");
    if (!head.present || head.length < 54) return fail("no head table");
    if (!hhea.present || hhea.length < 36) return fail("no hhea table");
    if (!maxp.present || maxp.length < 6) return fail("no maxp table");
    if (!hmtx.present) return fail("no hmtx table");
    const std::uint32_t numGlyphs = f.U16(maxp.offset + 4);
    const std::uint32_t hMetrics = f.U16(hhea.offset + 34);
    // Each full metric takes 4 bytes. Requiring between 1 and `numGlyphs` of them also turns away
    // a font with no glyphs.
    if (hMetrics == 0 || hMetrics > numGlyphs || hmtx.length < 4 * std::size_t(hMetrics))
        return fail("hmtx table too short for its metrics");

    // The character map: every subtable within the table, with its counts.
    const std::size_t subtables = f.U16(cmap.offset + 2);
    if (cmap.length < 4 + 8 * subtables) return fail("cmap directory past the table");
    for (std::size_t i = 0; i < subtables; ++i) {
        // The offset is the second half of the 8-byte record and counts from the start of cmap,
        // not of the file.
        const std::size_t off = f.U32(cmap.offset + 4 + 8 * i + 4);
        if (off + 4 > cmap.length) return fail("cmap subtable past the table");
        const std::size_t at = cmap.offset + off;
        const unsigned format = f.U16(at);
        std::size_t length = 0;
        if (format == 0 || format == 2 || format == 4 || format == 6)
            length = f.U16(at + 2);
        else if (format == 12 || format == 13) {
            // These formats keep a 32-bit length at 4 and a group count at 12, so 16 bytes must be
            // there before either is read. Two groups need 16 + 2 * 12 = 40 bytes.
            if (off + 16 > cmap.length) return fail("cmap subtable past the table");
            length = f.U32(at + 4);
            if (length < 16 + 12 * std::size_t(f.U32(at + 12))) return fail("cmap groups past the subtable");
        } else
            continue; // formats no reader here uses
        if (off + length > cmap.length) return fail("cmap subtable past the table");
        // The field at 6 holds twice the segment count, and each segment takes 8 bytes over four
        // arrays: a stored 6 means 3 segments and at least 16 + 24 = 40 bytes. The test for 14
        // comes first so that the field lies inside the subtable.
        if (format == 4 && (length < 14 || length < 16 + 8 * std::size_t(f.U16(at + 6) / 2)))
            return fail("cmap segments past the subtable");
        if (format == 6 && (length < 10 || length < 10 + 2 * std::size_t(f.U16(at + 8))))
            return fail("cmap entries past the subtable");
        // A 6-byte header and one byte for each of 256 codes.
        if (format == 0 && length < 262) return fail("cmap byte table too short");
    }

    // Outlines: loca in order and inside glyf, every glyph parsable, composites
    // without cycles (rasterisers follow them recursively).
    if (glyf.present) {
        if (!loca.present) return fail("glyf without loca");
        const bool longOffsets = f.U16(head.offset + 50) != 0;
        const std::size_t entry = longOffsets ? 4 : 2;
        // One entry more than there are glyphs, because a glyph's data runs from its own entry to
        // the next. Short entries hold half the offset, so a stored 50 means byte 100.
        if (loca.length < entry * (std::size_t(numGlyphs) + 1)) return fail("loca table too short");
        std::vector<std::vector<std::uint32_t>> parts(numGlyphs);
        std::size_t prev = 0;
        for (std::uint32_t g = 0; g <= numGlyphs; ++g) {
            const std::size_t off =
                longOffsets ? f.U32(loca.offset + 4 * g) : 2 * std::size_t(f.U16(loca.offset + 2 * g));
            if (off < prev || off > glyf.length) return fail("loca offsets out of order or past glyf");
            // Entry `g` closes glyph `g - 1`, so the first pass only sets `prev`. Two equal
            // offsets are an empty glyph, such as a space, and have nothing to parse.
            if (g > 0 && off > prev) {
                const std::size_t at = glyf.offset + prev, len = off - prev;
                if (len < 10) return fail("glyph shorter than its header");
                // A negative contour count marks a composite.
                const int contours = f.S16(at);
                const bool ok = contours >= 0 ? CheckSimpleGlyph(f, at, len, contours)
                                              : CheckComposite(f, at, len, numGlyphs, parts[g - 1]);
                if (!ok) return fail("a glyph outline runs past its data");
            }
            prev = off;
        }
        // Depth-first over composites: a cycle or nesting past 8 levels is refused.
        std::vector<int> state(numGlyphs, 0); // 0 unseen, 1 on the path, 2 done
        // Pairs of a composite and the index of its next part to visit. An explicit stack keeps
        // the depth of the font's nesting off the call stack.
        std::vector<std::pair<std::uint32_t, std::size_t>> stack;
        for (std::uint32_t g = 0; g < numGlyphs; ++g) {
            if (state[g] || parts[g].empty()) continue;
            stack.push_back({g, 0});
            state[g] = 1;
            while (!stack.empty()) {
                // A reference into the stack, so `next++` moves the stored position on. A push may
                // reallocate the stack, so neither name is used after one.
                auto& [glyph, next] = stack.back();
                if (next == parts[glyph].size()) {
                    state[glyph] = 2;
                    stack.pop_back();
                    continue;
                }
                const std::uint32_t child = parts[glyph][next++];
                // State 1 means the child is still open further up the path, so following it would
                // come back here: with A using B and B using A, the visit to B finds A in state 1.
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
        // For CFF outlines only the table's presence is tested; the space is part of the
        // four-letter tag.
        return fail("no glyph outlines (glyf or CFF)");
    }
    // Looks at the first subtable only: 18 bytes of headers, then 6 per pair, so 10 pairs need 78
    // bytes. A table that declares no subtables passes.
    if (kern.present && kern.length >= 4 && f.U16(kern.offset + 2) >= 1) {
        if (kern.length < 18 || kern.length < 18 + 6 * std::size_t(f.U16(kern.offset + 10)))
            return fail("kern pairs past the table");
    }
    return true;
}

} // namespace bl
