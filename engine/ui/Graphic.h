#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/ui/UiElement.h"

namespace velmora {

enum class DrawKind { Image, Text };

// Something drawn in a node's rectangle: a colour (with alpha) and whether it
// catches touches. A fully transparent graphic still catches them.
class Graphic : public UiElement {
  public:
    Color color = Color::White();
    bool raycastTarget = true;
    // Multiplied over `color` when drawn; buttons set it for their pressed and
    // disabled looks, so game code that sets `color` never fights the transition.
    Color stateTint = Color::White();
    // A glow or shimmer that only decorates: a frame in which nothing else changes
    // may show it at a lower rate, so an idle screen costs little to keep drawn.
    bool ambient = false;

    UiRole uiRole() const override { return UiRole::Graphic; }
    virtual DrawKind kind() const = 0;
    // The point (in screen space) lies in this graphic's rectangle, rotation and
    // scale included.
    bool ContainsScreenPoint(Vec2 point) const;
};

// Native sizes of pictures, in layout units. Pictures are loaded by the back-end,
// which installs its provider here and keeps it alive; without one, SetNativeSize
// keeps the current size.
class PictureSizes {
  public:
    virtual ~PictureSizes() = default;
    virtual std::optional<Vec2> SizeOf(std::string_view picture) const = 0;

    static void Set(const PictureSizes* provider);
    static const PictureSizes* Current();
};

// While a new screen is built behind a loading screen, the back-end may spread the
// rasterising of pictures it has not drawn before over several frames: at most this
// many milliseconds of it a frame, the rest left out of that frame. 0: no limit (a
// picture that appears is drawn at once).
namespace PictureLoading {
void SetFrameBudgetMs(double ms);
double FrameBudgetMs();
}  // namespace PictureLoading

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Graphic {
  public:
    std::string picture;  // resource name; empty draws a plain coloured rectangle
    bool preserveAspect = false;
    // Brightening of the picture's colours towards white: 0 as painted, 1 white.
    float brightness = 0;
    // Partial fill (progress bars, timers); none draws the whole picture.
    std::optional<FillMethod> fillMethod;
    float fillAmount = 1;
    // Horizontal: 0 fills from the left, 1 from the right; Vertical: 0 from the
    // bottom, 1 from the top; Radial360: 0 from the top, clockwise.
    int fillOrigin = 0;

    DrawKind kind() const override { return DrawKind::Image; }
    // Sizes the node to the picture's native size (anchors collapse to a point).
    // False, and the size unchanged, when the picture's size is unknown.
    bool SetNativeSize();
};

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
// Horizontal (0 left .. 1 right) and vertical (0 bottom .. 1 top) fraction of an anchor.
Vec2 AnchorFraction(TextAnchor anchor);

// Measures laid-out text. The back-end installs one that uses its fonts; the default
// is a deterministic estimate for headless runs: each code point 0.55 × the font size
// wide (longest line), each line 1.2 × the font size high.
class TextMeasurer {
  public:
    virtual ~TextMeasurer() = default;
    virtual Vec2 Measure(std::string_view text, float fontSize, bool bold) const = 0;

    static void Set(const TextMeasurer* measurer);  // nullptr: back to the default
    static const TextMeasurer& Current();
};

class HeadlessTextMeasurer : public TextMeasurer {
  public:
    Vec2 Measure(std::string_view text, float fontSize, bool bold) const override;
};

class Text : public Graphic {
  public:
    std::string text;  // UTF-8; "\n" breaks lines
    float fontSize = 14;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool bold = false;
    // Best fit: a text too big for its box at fontSize is drawn smaller, in whole
    // steps down to minFontSize (0: 60 % of fontSize), and if it still does not fit,
    // broken into lines at its spaces at the largest size where the lines fit.
    bool bestFit = false;
    float minFontSize = 0;

    // What is drawn in a box of the given size: the text (with the line breaks best
    // fit added) and its size. Without best fit, the text and fontSize as they are.
    struct Fitted {
        std::string_view text;
        float fontSize = 0;
    };
    Fitted FitTo(Vec2 box) const;

    DrawKind kind() const override { return DrawKind::Text; }
    float preferredWidth() const;
    float preferredHeight() const;

  private:
    // The last fit, remade only when the text, its sizes or the box change.
    struct FitCache {
        std::string source, fitted;
        float fontSize = -1, minFontSize = -1, size = 0;
        bool bold = false;
        Vec2 box;
        const TextMeasurer* measurer = nullptr;
    };
    mutable FitCache fit_;
};

namespace ImageExtension {
// Changes only the alpha of the graphic's colour (images and texts alike); rgb stay.
void SetAlpha(Graphic& graphic, float alpha);
// The same; nothing for a null graphic (a reference that was never found).
void SetAlpha(Graphic* graphic, float alpha);
}  // namespace ImageExtension

// Number of code points of a UTF-8 string (continuation bytes are not counted).
std::size_t Utf8Length(std::string_view text);

}  // namespace velmora
