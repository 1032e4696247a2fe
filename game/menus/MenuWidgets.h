#pragma once

#include <string>
#include <string_view>

#include "engine/core/Math.h"

namespace velmora {

class Button;
class Image;
class Node;
class Text;

// The building blocks the menu panels share, so that every panel has the same look
// (a dimmed backdrop, a rounded card, gold buttons) and every button clicks.
namespace MenuWidgets {

inline constexpr Color kGold{1.f, 0.533f, 0.024f, 1};
inline constexpr Color kPink{0.976f, 0.243f, 0.42f, 1};
inline constexpr Color kCard{0.23f, 0.12f, 0.45f, 1};
inline constexpr Color kCardDark{0.16f, 0.08f, 0.33f, 1};
inline constexpr Color kInactiveText{0.451f, 0.353f, 0.49f, 1};

// A string-table entry with "#" as a line break and "^" as a space.
std::string Tr(std::string_view key);

// A full-screen panel root: its own canvas above the scene (`sortingOrder`), a
// raycaster, a group and a dimmed backdrop that swallows touches.
Node* PanelRoot(Node& parent, std::string name, int sortingOrder);
// A card of the panel's colour, centred on `position` from the parent's centre.
Node* Card(Node& parent, std::string name, Vec2 position, Vec2 size, Color color = kCard);
// A text centred in a box; the font shrinks until the text fits the box (FitText).
Text* Label(Node& parent, std::string name, std::string text, float fontSize, Vec2 position,
            Vec2 box, bool bold = false);
Image* Picture(Node& parent, std::string name, std::string picture, Vec2 position, Vec2 size);
// A rounded button with an optional label child "Text" and the click sound; `color`
// tints the violet button picture.
Button* TextButton(Node& parent, std::string name, std::string label, Vec2 position, Vec2 size,
                   Color color = Color::White(), float fontSize = 32);
// A button that is a picture only (the round close button), with the click sound.
Button* IconButton(Node& parent, std::string name, std::string picture, Vec2 position, Vec2 size);

// Shrinks the text's font (down to `minSize`) until it fits its node's box.
void FitText(Text& text, float maxSize, float minSize = 12);
// Whether the text at its size fits its node's box.
bool TextFits(const Text& text);

}  // namespace MenuWidgets
}  // namespace velmora
