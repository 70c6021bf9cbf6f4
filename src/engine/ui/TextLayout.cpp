#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/text/Font.h"

namespace bl {

void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The defaults cover a byte that starts no known form and a sequence cut short by the end
        // of the string: one replacement character, then on by one byte, so the loop always
        // advances.
        uint32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
            // The lead byte gives the high bits and each following byte six more: C3 A9 becomes (3
            // << 6) | 0x29 = 0xE9.
            cp = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(s[i + 1]) & 0x3Fu);
            len = 2;
        } else if ((c >> 4) == 0xE && i + 2 < s.size()) {
            cp = ((c & 0x0Fu) << 12) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 2]) & 0x3Fu);
            len = 3;
        } else if ((c >> 3) == 0x1E && i + 3 < s.size()) {
            cp = ((c & 0x07u) << 18) | ((static_cast<unsigned char>(s[i + 1]) & 0x3Fu) << 12) |
                 ((static_cast<unsigned char>(s[i + 2]) & 0x3Fu) << 6) |
                 (static_cast<unsigned char>(s[i + 3]) & 0x3Fu);
            len = 4;
        }
        out.push_back(cp);
        i += size_t(len);
    }
}

void TextLayout::Build(const Font& font, std::string_view utf8, const TextLayoutSettings& s,
                       TextLayoutResult& out) {
    DecodeUtf8(utf8, m_codepoints);
    m_shaper.Shape(font, m_codepoints, m_shaped);
    FindBreaks(m_codepoints, m_shaped.ClusterStart, m_breaks);
    out.MissingGlyphs = m_shaped.MissingGlyphs;
    if (s.BestFit) {
        // Largest whole size that fits, by bisection (fit is monotonic in the size).
        int lo = std::max(1, s.MinSize), hi = std::max(lo, s.MaxSize);
        auto fits = [&](int size) {
            BuildAtSize(font, float(size), s, out);
            return Fits(out, s);
        };
        if (fits(hi)) return;
        int best = lo;
        while (lo < hi) {
            const int mid = (lo + hi + 1) / 2;
            if (fits(mid)) {
                best = mid;
                lo = mid;
            } else {
                hi = mid - 1;
            }
        }
        BuildAtSize(font, float(best), s, out);
        return;
    }
    BuildAtSize(font, s.FontSize, s, out);
    // An unwrapped caption shrinks to the rect's width (its one line may stand taller
    // than the rect, as designed); a wrapped one until its lines fit the rect.
    auto fits = [&] { return s.Wrap ? Fits(out, s) : out.Width <= s.RectSize.x + 0.01f; };
    if (!s.ShrinkToFit || fits()) return;
    // An unwrapped text scales with its size, so the size that fits is known at once;
    // wrapped text reflows (a smaller size may need fewer lines), so its size is
    // searched, to a twentieth of a unit.
    const float floor = std::min(float(std::max(1, s.MinSize)), s.FontSize);
    float lo = floor, hi = s.FontSize;
    if (!s.Wrap && out.Width > 0) {
        hi = std::max(floor, std::min(hi, s.FontSize * s.RectSize.x / out.Width));
        BuildAtSize(font, hi, s, out);
        if (fits() || hi <= floor) return;
    }
    for (int step = 0; step < 16 && hi - lo > 0.05f; ++step) {
        const float mid = (lo + hi) * 0.5f;
        BuildAtSize(font, mid, s, out);
        (fits() ? lo : hi) = mid;
    }
    BuildAtSize(font, lo, s, out);
}

bool TextLayout::Fits(const TextLayoutResult& r, const TextLayoutSettings& s) const {
    return r.Height <= s.RectSize.y + 0.01f && r.Width <= s.RectSize.x + 0.01f;
}

float TextLayout::WidthOf(size_t b, size_t e, float size) const {
    float w = 0;
    for (size_t i = b; i < e; ++i)
        w += m_shaped.ClusterAdvance[i];
    return w * size;
}

void TextLayout::EmitLine(const Font& font, size_t b, size_t e, float size, const TextLayoutSettings& s,
                          TextLayoutResult& out) {
    const auto& cps = m_codepoints;
    auto trimEnd = [&](size_t from, size_t to) {
        while (to > from && (IsBreakingSpace(cps[to - 1]) || cps[to - 1] == '\r'))
            --to;
        return to;
    };
    LaidLine line;
    line.FirstGlyph = int(out.Glyphs.size());
    size_t te = trimEnd(b, e);
    line.Width = WidthOf(b, te, size);
    const int lineIndex = int(out.Lines.size());
    const bool rtl = b < cps.size() && m_shaped.ParagraphLevel[b] % 2;

    // Too long for an unwrapped line: as many clusters as leave room for the ellipsis
    // (three full stops of the first face), which then closes the line inside the rect
    // at its end: the right for a left-to-right paragraph, the left for the other.
    const uint32_t dot = font.Face(0).GlyphFor('.');
    const float dotAdvance = float(font.Face(0).Advance(dot)) * font.UnitScale(0) * size;
    float ellipsis = 0;
    if (s.Ellipsis && line.Width > s.RectSize.x + 0.01f) {
        ellipsis = 3 * dotAdvance;
        const float room = s.RectSize.x - ellipsis;
        while (te > b && WidthOf(b, te, size) > room) {
            --te;
            while (te > b && !m_shaped.ClusterStart[te])
                --te;
        }
        te = trimEnd(b, te);
        line.Width = WidthOf(b, te, size) + ellipsis;
    }

    // The line's pieces of runs, in visual order by their levels.
    m_pieces.clear();
    m_pieceLevels.clear();
    for (uint32_t r = 0; r < m_shaped.Runs.size(); ++r) {
        const ShapedRun& run = m_shaped.Runs[r];
        if (run.End <= b || run.Begin >= te) continue;
        m_pieces.push_back(
            {r, uint32_t(std::max<size_t>(run.Begin, b)), uint32_t(std::min<size_t>(run.End, te))});
        m_pieceLevels.push_back(run.Level);
    }
    m_order.resize(m_pieces.size());
    Bidi::Reorder(m_pieceLevels.data(), m_pieces.size(), m_order.data());

    float x = rtl ? ellipsis : 0.f;
    auto dots = [&](float at) {
        for (int d = 0; d < 3; ++d)
            out.Glyphs.push_back({'.', Vec2(at + float(d) * dotAdvance, 0), lineIndex, dot, 0});
    };
    if (rtl && ellipsis > 0) dots(0);
    for (int v : m_order) {
        const Piece& p = m_pieces[size_t(v)];
        const ShapedRun& run = m_shaped.Runs[p.Run];
        for (uint32_t g = run.FirstGlyph; g < run.FirstGlyph + run.GlyphCount; ++g) {
            const ShapedGlyph& sg = m_shaped.Glyphs[g];
            if (sg.Cluster < p.Begin || sg.Cluster >= p.End) continue;
            const uint32_t cp = cps[sg.Cluster];
            if (!IsBreakingSpace(cp))
                out.Glyphs.push_back({cp, Vec2(x + sg.X * size, sg.Y * size), lineIndex, sg.Glyph, sg.Face});
            x += sg.Advance * size;
        }
    }
    if (!rtl && ellipsis > 0) dots(line.Width - ellipsis);
    line.GlyphCount = int(out.Glyphs.size()) - line.FirstGlyph;
    out.Lines.push_back(line);
}

void TextLayout::BuildAtSize(const Font& font, float size, const TextLayoutSettings& s,
                             TextLayoutResult& out) {
    out.Glyphs.clear();
    out.Lines.clear();
    out.FontSize = size;
    const float maxWidth = s.RectSize.x;
    const auto& cps = m_codepoints;
    const auto& adv = m_shaped.ClusterAdvance;

    // Pass 1: lines, greedily, breaking at the last opportunity of the best kind.
    size_t lineBegin = 0;
    float penX = 0;
    size_t lastWord = SIZE_MAX, lastJoint = SIZE_MAX; // break positions in the current line
    for (size_t i = 0; i < cps.size(); ++i) {
        const uint32_t c = cps[i];
        if (c == '\n') {
            EmitLine(font, lineBegin, i, size, s, out);
            lineBegin = i + 1;
            penX = 0;
            lastWord = lastJoint = SIZE_MAX;
            continue;
        }
        if (!m_shaped.ClusterStart[i]) continue; // its advance is its cluster's
        const float a = adv[i] * size;
        if (i > lineBegin) {
            if (m_breaks[i] == BreakKind::Word) lastWord = i;
            if (m_breaks[i] == BreakKind::Joint) lastJoint = i;
        }
        if (s.Wrap && !IsBreakingSpace(c) && penX + a > maxWidth + 0.01f && i > lineBegin) {
            size_t at = i;
            if (lastWord != SIZE_MAX)
                at = lastWord; // the word moves down whole
            else if (lastJoint != SIZE_MAX)
                at = lastJoint; // a path or file name: after its last separator that fits
            EmitLine(font, lineBegin, at, size, s, out);
            lineBegin = at;
            lastWord = lastJoint = SIZE_MAX;
            for (size_t k = lineBegin + 1; k <= i; ++k) {
                if (m_breaks[k] == BreakKind::Word) lastWord = k;
                if (m_breaks[k] == BreakKind::Joint) lastJoint = k;
            }
            penX = WidthOf(lineBegin, i, size) + a;
            continue;
        }
        penX += a;
    }
    EmitLine(font, lineBegin, cps.size(), size, s, out);
    // Pass 2: alignment.
    const float lineHeight = font.LineHeight(size) * s.LineSpacing;
    const float ascent = font.Ascent(size);
    const float descent = -font.Descent(size);
    const int n = int(out.Lines.size());
    out.Height = n > 0 ? float(n - 1) * lineHeight + ascent + descent : 0.f;
    out.Width = 0;
    for (auto& l : out.Lines)
        out.Width = std::max(out.Width, l.Width);

    const int a = static_cast<int>(s.Alignment);
    const int col = a % 3, row = a / 3;
    float top = s.RectSize.y;
    if (row == 1) top = (s.RectSize.y + out.Height) * 0.5f;
    if (row == 2) top = out.Height;
    for (int i = 0; i < n; ++i) {
        LaidLine& l = out.Lines[size_t(i)];
        l.X = col == 0 ? 0.f : (col == 1 ? (s.RectSize.x - l.Width) * 0.5f : s.RectSize.x - l.Width);
        l.Baseline = top - ascent - float(i) * lineHeight;
        for (int g = l.FirstGlyph; g < l.FirstGlyph + l.GlyphCount; ++g) {
            out.Glyphs[size_t(g)].Pen.x += l.X;
            out.Glyphs[size_t(g)].Pen.y += l.Baseline;
        }
    }
}

} // namespace bl
