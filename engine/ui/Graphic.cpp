#include "engine/ui/Graphic.h"

#include <algorithm>

namespace velmora {
namespace {
const PictureSizes* g_pictureSizes = nullptr;
const TextMeasurer* g_measurer = nullptr;
}  // namespace

bool Graphic::ContainsScreenPoint(Vec2 point) const {
    if (!node())
        return false;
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
    r.anchorMax = r.anchorMin;
    r.sizeDelta = *size;
    return true;
}

Vec2 AnchorFraction(TextAnchor anchor) {
    int i = static_cast<int>(anchor);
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

float Text::preferredWidth() const {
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
    budgetMs = ms > 0 ? ms : 0;
}
double FrameBudgetMs() {
    return budgetMs;
}
}  // namespace PictureLoading

}  // namespace velmora
