/*
 * Hit-tests drawn elements, sizes pictures, and measures and fits text. Two file-wide pointers,
 * one for picture sizes and one for text measuring, are installed through static setters and are
 * not owned here, so whoever installs them must keep them alive. The longest path is Text::FitTo:
 * it asks the current measurer for sizes, tries smaller fonts with the text unbroken, then wraps
 * at spaces and tries the sizes again, and keeps the result in the element's own cache.
 */
#include "engine/ui/Graphic.h"

#include <algorithm>
#include <cmath>

namespace velmora {
namespace {
const PictureSizes* g_pictureSizes = nullptr;
const TextMeasurer* g_measurer = nullptr;
}  // namespace

bool Graphic::ContainsScreenPoint(Vec2 point) const {
    if (!node())
        return false;
    // Moving the point into local space lets a plain rectangle test work for a rotated or scaled
    // node.
    Vec2 local = node()->LocalToWorld().Inverse().Apply(point);
    return node()->LocalRect().Contains(local);
}

void PictureSizes::Set(const PictureSizes* provider) {
    g_pictureSizes = provider;
}
const PictureSizes* PictureSizes::Current() {
    return g_pictureSizes;
}

bool Image::SetNativeSize() {
    if (!node() || !g_pictureSizes)
        return false;
    auto size = g_pictureSizes->SizeOf(picture);
    if (!size)
        return false;
    RectTransform& r = node()->rect();
    // With both anchors equal the parent's size contributes nothing, so sizeDelta is the whole
    // size.
    r.anchorMax = r.anchorMin;
    r.sizeDelta = *size;
    return true;
}

Vec2 AnchorFraction(TextAnchor anchor) {
    int i = static_cast<int>(anchor);
    // Relies on the enum listing the anchors in rows of three from the top: LowerCenter is 7, so 7
    // % 3 = 1 gives 0.5 across and 7 / 3 = 2 gives 0 up.
    return {static_cast<float>(i % 3) * 0.5f, 1.f - static_cast<float>(i / 3) * 0.5f};
}

std::size_t Utf8Length(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char ch : text)
        if ((ch & 0xC0) != 0x80)
            ++n;
    return n;
}

Vec2 HeadlessTextMeasurer::Measure(std::string_view text, float fontSize, bool) const {
    std::size_t longest = 0, lines = 0;
    // Empty text still counts as one line, and a trailing newline adds another. "ab\ncde" at size
    // 10 is 16.5 wide and 24 high.
    while (true) {
        auto nl = text.find('\n');
        longest = std::max(longest, Utf8Length(text.substr(0, nl)));
        ++lines;
        if (nl == std::string_view::npos)
            break;
        text.remove_prefix(nl + 1);
    }
    return {0.55f * fontSize * static_cast<float>(longest),
            1.2f * fontSize * static_cast<float>(lines)};
}

void TextMeasurer::Set(const TextMeasurer* measurer) {
    g_measurer = measurer;
}
const TextMeasurer& TextMeasurer::Current() {
    static const HeadlessTextMeasurer fallback;
    return g_measurer ? *g_measurer : fallback;
}

namespace {

// Greedy lines of `text` no wider than `width` at `size`, broken at spaces; a word
// wider than the line stays whole on its own line. Breaks already in the text stay.
std::string WrapAtSpaces(std::string_view text, float size, bool bold, float width,
                         const TextMeasurer& m) {
    std::string out, line;
    auto flushWord = [&](std::string_view word) {
        if (line.empty()) {
            line.assign(word);
            return;
        }
        std::string wider = line + " " + std::string(word);
        // The half unit of slack matches the one in FitTo, so a line accepted here also passes the
        // width test there.
        if (m.Measure(wider, size, bold).x <= width + 0.5f) {
            line = std::move(wider);
        } else {
            out += line;
            out += '\n';
            line.assign(word);
        }
    };
    while (true) {
        const auto nl = text.find('\n');
        std::string_view paragraph = text.substr(0, nl);
        while (true) {
            const auto sp = paragraph.find(' ');
            // A space at the front means a leading or repeated space; skipping it shrinks a run of
            // spaces to one.
            if (sp != 0)
                flushWord(paragraph.substr(0, sp));
            if (sp == std::string_view::npos)
                break;
            paragraph.remove_prefix(sp + 1);
        }
        out += line;
        line.clear();
        if (nl == std::string_view::npos)
            break;
        out += '\n';
        text.remove_prefix(nl + 1);
    }
    return out;
}

}  // namespace

// The returned view points into `text` or into the cache, so use it before the text changes or
// another box is fitted.
Text::Fitted Text::FitTo(Vec2 box) const {
    if (!bestFit || text.empty())
        return {text, fontSize};
    const TextMeasurer& m = TextMeasurer::Current();
    FitCache& c = fit_;
    if (c.source == text && c.fontSize == fontSize && c.minFontSize == minFontSize &&
        c.bold == bold && c.box == box && c.measurer == &m)
        return {c.fitted, c.size};
    c.source = text;
    c.fontSize = fontSize;
    c.minFontSize = minFontSize;
    c.bold = bold;
    c.box = box;
    c.measurer = &m;

    // The minimum never exceeds fontSize, so the loops below try at least one size. A fontSize of
    // 14 with no minimum gives 8.4, rounded to 8.
    const float smallest =
        std::min(fontSize, minFontSize > 0 ? minFontSize : std::round(fontSize * 0.6f));
    auto fits = [&](std::string_view t, float size) {
        const Vec2 s = m.Measure(t, size, bold);
        return s.x <= box.x + 0.5f && s.y <= box.y + 0.5f;
    };
    // The string moves into the cache because the returned view must outlive the local wrapped
    // copy.
    auto choose = [&](std::string t, float size) {
        c.fitted = std::move(t);
        c.size = size;
        return Fitted{c.fitted, c.size};
    };
    // All sizes are tried unbroken first, so smaller text on its own lines wins over larger
    // wrapped text.
    for (float size = fontSize; size >= smallest - 1e-3f; size -= 1)
        if (fits(text, size))
            return choose(text, size);
    for (float size = fontSize; size >= smallest - 1e-3f; size -= 1) {
        std::string wrapped = WrapAtSpaces(text, size, bold, box.x, m);
        if (fits(wrapped, size))
            return choose(std::move(wrapped), size);
    }
    // Too long for the box at any size: the smallest, broken, is the least bad.
    return choose(WrapAtSpaces(text, smallest, bold, box.x, m), smallest);
}

float Text::preferredWidth() const {
    // Measured at the full fontSize even with best fit on, so a layout reserves room for the
    // unshrunk text.
    return TextMeasurer::Current().Measure(text, fontSize, bold).x;
}
float Text::preferredHeight() const {
    return TextMeasurer::Current().Measure(text, fontSize, bold).y;
}

namespace ImageExtension {
void SetAlpha(Graphic& graphic, float alpha) {
    graphic.color.a = alpha;
}
void SetAlpha(Graphic* graphic, float alpha) {
    if (graphic)
        graphic->color.a = alpha;
}
}  // namespace ImageExtension

namespace PictureLoading {
namespace {
double budgetMs = 0;
}
void SetFrameBudgetMs(double ms) {
    // Negative values and NaN fail the comparison and become 0, which means no limit.
    budgetMs = ms > 0 ? ms : 0;
}
double FrameBudgetMs() {
    return budgetMs;
}
}  // namespace PictureLoading

}  // namespace velmora
