#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/Font.h"

namespace bl {

void DecodeUtf8(std::string_view s, std::vector<uint32_t>& out) {
    out.clear();
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        int len = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c >> 5) == 0x6 && i + 1 < s.size()) {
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
    if (!s.BestFit) {
        BuildAtSize(font, s.FontSize, s, out);
        return;
    }
    // Largest whole size that fits, by bisection (fit is monotonic in the size).
    int lo = std::max(1, s.MinSize), hi = std::max(lo, s.MaxSize);
    auto fits = [&](int size) {
        BuildAtSize(font, float(size), s, out);
        return out.Height <= s.RectSize.y + 0.01f && out.Width <= s.RectSize.x + 0.01f;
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
}

void TextLayout::BuildAtSize(const Font& font, float size, const TextLayoutSettings& s,
                             TextLayoutResult& out) {
    out.Glyphs.clear();
    out.Lines.clear();
    out.FontSize = size;
    const float maxWidth = s.RectSize.x;
    const auto& cps = m_codepoints;

    // Pass 1: lines as [begin, end) ranges of codepoints with their widths.
    struct Range {
        size_t begin, end;
    };
    size_t lineBegin = 0;
    auto widthOf = [&](size_t b, size_t e) {
        float w = 0;
        for (size_t i = b; i < e; ++i) {
            w += font.Advance(cps[i], size);
            if (i + 1 < e) w += font.Kerning(cps[i], cps[i + 1], size);
        }
        return w;
    };
    auto trimEnd = [&](size_t b, size_t e) {
        while (e > b && cps[e - 1] == ' ')
            --e;
        return e;
    };
    // Three full stops: the font's baked glyphs are Latin-1, which has no ellipsis.
    const float dotAdvance = font.Advance('.', size);
    const float ellipsisWidth = 3 * dotAdvance;
    auto emitLine = [&](size_t b, size_t e) {
        LaidLine line;
        line.FirstGlyph = int(out.Glyphs.size());
        size_t te = trimEnd(b, e);
        line.Width = widthOf(b, te);
        // Too long for an unwrapped line: as many letters as leave room for the
        // ellipsis, which then closes the line inside the rect.
        bool cut = false;
        if (s.Ellipsis && line.Width > maxWidth + 0.01f) {
            const float room = maxWidth - ellipsisWidth;
            while (te > b && widthOf(b, te) > room)
                --te;
            te = trimEnd(b, te);
            line.Width = widthOf(b, te) + ellipsisWidth;
            cut = true;
        }
        float x = 0;
        for (size_t i = b; i < te; ++i) {
            if (cps[i] != ' ') out.Glyphs.push_back({cps[i], Vec2(x, 0), int(out.Lines.size())});
            x += font.Advance(cps[i], size);
            if (i + 1 < te) x += font.Kerning(cps[i], cps[i + 1], size);
        }
        if (cut)
            for (int d = 3; d > 0; --d)
                out.Glyphs.push_back(
                    {'.', Vec2(line.Width - float(d) * dotAdvance, 0), int(out.Lines.size())});
        line.GlyphCount = int(out.Glyphs.size()) - line.FirstGlyph;
        out.Lines.push_back(line);
    };

    float penX = 0;
    size_t lastSpace = SIZE_MAX; // index of the last space in the current line
    size_t lastJoint = SIZE_MAX; // index of the last '/', '-' or '_' in the current line
    for (size_t i = 0; i < cps.size(); ++i) {
        const uint32_t c = cps[i];
        if (c == '\n') {
            emitLine(lineBegin, i);
            lineBegin = i + 1;
            penX = 0;
            lastSpace = lastJoint = SIZE_MAX;
            continue;
        }
        if (c == '\r') continue;
        const float adv = font.Advance(c, size) + (i > lineBegin ? font.Kerning(cps[i - 1], c, size) : 0.f);
        if (s.Wrap && c != ' ' && penX + adv > maxWidth + 0.01f && i > lineBegin) {
            if (lastSpace != SIZE_MAX && lastSpace >= lineBegin) {
                // Break at the last space; the word moves down whole.
                emitLine(lineBegin, lastSpace);
                lineBegin = lastSpace + 1;
                while (lineBegin < i && cps[lineBegin] == ' ')
                    ++lineBegin;
            } else if (lastJoint != SIZE_MAX && lastJoint >= lineBegin) {
                // A word longer than the line (a path, a file name): after its last
                // slash, hyphen or underscore, so its parts stay whole.
                emitLine(lineBegin, lastJoint + 1);
                lineBegin = lastJoint + 1;
            } else {
                emitLine(lineBegin, i);
                lineBegin = i;
            }
            lastSpace = lastJoint = SIZE_MAX;
            penX = widthOf(lineBegin, i);
            if (lineBegin < i) penX += font.Kerning(cps[i - 1], c, size);
            penX += font.Advance(c, size);
            continue;
        }
        if (c == ' ') lastSpace = i;
        if (c == '/' || c == '-' || c == '_') lastJoint = i;
        penX += adv;
    }
    emitLine(lineBegin, cps.size());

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
            out.Glyphs[size_t(g)].Pen.y = l.Baseline;
        }
    }
}

} // namespace bl
