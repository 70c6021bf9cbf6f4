/*
 * Turns codepoints into positioned glyphs in passes: bidi levels per paragraph, then a script and
 * a face for each character, then runs in which all three stay the same, each shaped by HarfBuzz.
 * Each pass fills an array indexed by codepoint that the cutting of runs reads, so they must come
 * first. Glyphs are measured for a font of size 1, and clusters are indices into the whole input.
 */
#include "engine/text/TextShaper.h"

#include <hb.h>

#include "engine/text/Font.h"

namespace bl {

namespace {
bool IsControl(uint32_t cp) {
    return cp == '\n' || cp == '\r';
}
bool IsShared(hb_script_t s) {
    return s == HB_SCRIPT_COMMON || s == HB_SCRIPT_INHERITED || s == HB_SCRIPT_UNKNOWN;
}
} // namespace

// One buffer serves every run and is emptied before each.
TextShaper::TextShaper() : m_buffer(hb_buffer_create()) {}

TextShaper::~TextShaper() {
    hb_buffer_destroy(m_buffer);
}

void TextShaper::Shape(const Font& font, const std::vector<uint32_t>& cps, ShapedText& out, int baseLevel) {
    const size_t n = cps.size();
    out.Glyphs.clear();
    out.Runs.clear();
    out.Levels.assign(n, 0);
    out.ParagraphLevel.assign(n, 0);
    out.ClusterAdvance.assign(n, 0.f);
    out.ClusterStart.assign(n, 0);
    out.MissingGlyphs = 0;
    m_scripts.assign(n, HB_SCRIPT_COMMON);
    m_faces.assign(n, -1);

    // Levels, paragraph by paragraph.
    for (size_t b = 0; b < n;) {
        size_t e = b;
        while (e < n && cps[e] != '\n')
            ++e;
        int level = baseLevel < 0 ? 0 : baseLevel;
        // With a negative `baseLevel`, a paragraph that is left to right throughout skips the
        // resolver and keeps the zeros assigned above.
        if (baseLevel >= 0 || !Bidi::AllLeftToRight(cps.data() + b, e - b))
            level = m_bidi.Resolve(cps.data() + b, e - b, baseLevel, out.Levels.data() + b);
        for (size_t i = b; i < e; ++i)
            out.ParagraphLevel[i] = uint8_t(level);
        if (e < n) {
            out.ParagraphLevel[e] = uint8_t(level);
            out.Levels[e] = uint8_t(level);
        }
        // Steps over the newline, which was given its paragraph's level.
        b = e + 1;
    }

    // Scripts: shared characters (spaces, digits, punctuation, marks) take their
    // neighbour's, the one before them or else the one after.
    hb_unicode_funcs_t* ucd = hb_unicode_funcs_get_default();
    hb_script_t last = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < n; ++i) {
        const hb_script_t s = IsControl(cps[i]) ? HB_SCRIPT_COMMON : hb_unicode_script(ucd, cps[i]);
        if (!IsShared(s)) last = s;
        m_scripts[i] = IsShared(s) ? last : s;
        // Forgets the script at a line end, so punctuation opening the next line does not take the
        // script of the line before.
        if (IsControl(cps[i])) last = HB_SCRIPT_COMMON;
    }
    // The backward pass fills what had no script before it: in "12 ab" the digits and the space
    // become Latin from the "a". Text made only of shared characters ends up Latin by this
    // starting value.
    hb_script_t next = HB_SCRIPT_LATIN;
    for (size_t i = n; i-- > 0;) {
        if (IsShared(hb_script_t(m_scripts[i])))
            m_scripts[i] = next;
        else
            next = hb_script_t(m_scripts[i]);
    }

    // Faces: the first that has the character; a shared one stays with the face of the
    // character before it when that face has it.
    for (size_t i = 0; i < n; ++i) {
        if (IsControl(cps[i])) continue;
        const hb_script_t s = hb_unicode_script(ucd, cps[i]);
        const int prev = i > 0 ? m_faces[i - 1] : -1;
        int face = -1;
        // Keeps a space between two Arabic words in the Arabic face, for instance, instead of
        // cutting the run for a space from the first face. Controls keep face -1, so nothing
        // carries over a line end.
        if (IsShared(s) && prev >= 0 && font.Face(prev).Has(cps[i]))
            face = prev;
        else
            face = font.FaceFor(cps[i]);
        if (face < 0) face = prev >= 0 ? prev : 0; // shaped as .notdef, and counted then
        m_faces[i] = int16_t(face);
    }

    // Runs: cut wherever the level, the script or the face changes, and at controls.
    for (size_t i = 0; i < n;) {
        // Line ends get no run and no glyphs, but still count as clusters of their own.
        if (IsControl(cps[i])) {
            out.ClusterStart[i] = 1;
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < n && !IsControl(cps[j]) && out.Levels[j] == out.Levels[i] &&
               m_scripts[j] == m_scripts[i] && m_faces[j] == m_faces[i])
            ++j;
        ShapedRun run;
        run.Begin = uint32_t(i);
        run.End = uint32_t(j);
        run.Level = out.Levels[i];
        run.Face = uint16_t(m_faces[i]);
        ShapeRun(font, cps, run, m_scripts[i], out);
        out.Runs.push_back(run);
        i = j;
    }
}

// Appends the run's glyphs to `out` and fills in the run's `FirstGlyph` and `GlyphCount`, so it
// must be called before the run is copied into `out.Runs`.
void TextShaper::ShapeRun(const Font& font, const std::vector<uint32_t>& cps, ShapedRun& run, uint32_t script,
                          ShapedText& out) {
    hb_buffer_clear_contents(m_buffer);
    // The whole paragraph is the context, so letters join across a run's edge.
    uint32_t pb = run.Begin, pe = run.End;
    while (pb > 0 && !IsControl(cps[pb - 1]))
        --pb;
    while (pe < cps.size() && !IsControl(cps[pe]))
        ++pe;
    // HarfBuzz numbers clusters from the start of the array it is given, here the paragraph. With
    // the paragraph at 10 and the run at 14, the item offset is 4 and the first character's
    // cluster 4 becomes 14 again when `pb` is added below.
    hb_buffer_add_codepoints(m_buffer, cps.data() + pb, int(pe - pb), run.Begin - pb,
                             int(run.End - run.Begin));
    // Odd levels run right to left; HarfBuzz then returns the glyphs in visual order, with
    // clusters descending.
    hb_buffer_set_direction(m_buffer, run.Level % 2 ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(m_buffer, hb_script_t(script));
    hb_buffer_set_language(m_buffer, hb_language_get_default());
    // Marks share the cluster of their base, so `ClusterStart` stays 0 at the marks.
    hb_buffer_set_cluster_level(m_buffer, HB_BUFFER_CLUSTER_LEVEL_MONOTONE_GRAPHEMES);
    FontFace& face = font.Face(run.Face);
    hb_shape(face.Hb(), m_buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(m_buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(m_buffer, &count);
    // Font units to size 1: at 1000 units per em an advance of 600 becomes 600 * 0.877 / 1000 =
    // 0.5262.
    const float k = font.UnitScale(run.Face);
    run.FirstGlyph = uint32_t(out.Glyphs.size());
    run.GlyphCount = count;
    for (unsigned g = 0; g < count; ++g) {
        ShapedGlyph sg;
        sg.Glyph = info[g].codepoint;
        sg.Face = run.Face;
        sg.Cluster = info[g].cluster + pb;
        sg.Advance = float(pos[g].x_advance) * k;
        sg.X = float(pos[g].x_offset) * k;
        sg.Y = float(pos[g].y_offset) * k;
        if (sg.Glyph == 0) ++out.MissingGlyphs;
        out.Glyphs.push_back(sg);
        // Added up, since one cluster can yield several glyphs, such as a base and its mark.
        out.ClusterAdvance[sg.Cluster] += sg.Advance;
        out.ClusterStart[sg.Cluster] = 1;
    }
}

} // namespace bl
