/*
 * Makes the wheel's fields with the signs on them, tells where a field stands and blinks the
 * chosen one. WheelPiecesFactory creates a view from its template, turns it and hands it its
 * WheelPiece; the view then sets its picture, gets a sign for each digit and perhaps a currency
 * mark from digidsFactory, and sizes them to fit the sector. The highlight is the brightness of
 * the sector's image, written by both the blink routine and ResetState, so the routine has to be
 * stopped before a reset. The templates must be registered before any view or sign is created.
 */
#include "game/wheel/UIWheelPiece.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Graphic.h"
#include "game/wheel/WheelPhysics.h"

namespace velmora {
namespace {

// Insets of the digit box from the sector's sides: thin fields have no room for
// the wide margin.
constexpr float kThinFieldLimit = 16.f;
constexpr float kThinInset = 25.f;
constexpr float kWideInset = 50.f;

// The signs of an amount run down the field from the rim: the digits overlapping a
// little, then the currency mark below them after a gap, so it never covers a digit.
// A long amount shrinks them all to fit the holder.
constexpr float kSignSize = 44.f;
// At the full size of 44 each digit starts 37.84 below the one before, an overlap of 6.16.
constexpr float kDigitPitch = 0.86f;  // of the sign size
constexpr float kMarkGap = 4.f;

// Offsets from the anchors' left and right edges, as a stretched rectangle holds them.
void SetHorizontalOffsets(RectTransform& r, float left, float right) {
    // A stretched rectangle stores its width as the difference from the anchors' span. Offsets of
    // 50 and -50 give -100, and with a pivot of 0.5 the position is 50 - 50 = 0, centred.
    r.sizeDelta.x = right - left;
    r.anchoredPosition.x = left + r.pivot.x * r.sizeDelta.x;
}

Image* AddImage(Node& parent, std::string name) {
    Node* n = parent.AddChild(std::move(name));
    n->rect().SetStretch();
    auto* image = n->AddComponent<Image>();
    image->raycastTarget = false;
    return image;
}

}  // namespace

// ---- UIWheelSign ----

void UIWheelSign::DefineConnections() {
    if (Node* n = node()->Find("Frame"))
        frameImage = n->GetComponent<Image>();
    if (Node* n = node()->Find("Sign"))
        signImage = n->GetComponent<Image>();
}

// Only the frame takes the field's colour; white leaves the sign's picture as it is drawn.
void UIWheelSign::Setup(std::string_view frame, std::string_view sign, Color color) {
    if (frameImage) {
        frameImage->picture = std::string(frame);
        frameImage->color = color;
    }
    if (signImage) {
        signImage->picture = std::string(sign);
        signImage->color = Color::White();
    }
}

// ---- WheelDigidsFactory ----

const WheelDigidsFactory& WheelDigidsFactory::Default() {
    // Built once, on first use, and shared unchanged from then on.
    static const WheelDigidsFactory factory = [] {
        WheelDigidsFactory f;
        for (int d = 0; d <= 9; ++d)
            f.digits.push_back(
                {d, "Wheel/Digits/digit_" + std::to_string(d), "Wheel/Digits/frame"});
        // Only currencies written as one sign fit on a field; the others show the
        // bare amount there and keep their suffix everywhere else.
        f.currency["en"] = "Wheel/Digits/currency_dollar";
        for (const char* code : {"de", "el", "es", "fi", "hr", "it", "pt", "sk"})
            f.currency[code] = "Wheel/Digits/currency_euro";
        // Has to follow the filling of `currency`, so that each language with a mark gets a frame
        // too.
        for (const auto& [code, picture] : f.currency)
            f.currencyFrame[code] = "Wheel/Digits/currency_frame";
        return f;
    }();
    return factory;
}

// Gives null without a parent, for a value not in the list or when the template yields no sign;
// SetUI leaves such a digit out.
UIWheelSign* WheelDigidsFactory::GetDigit(int digit, Color color, Node* parent) const {
    if (!parent)
        return nullptr;
    for (const WheelDigit& entry : digits) {
        if (entry.value != digit)
            continue;
        Node* n = Templates::Create(wheelDigitPrefab, *parent);
        auto* sign = n ? n->GetComponent<UIWheelSign>() : nullptr;
        if (sign)
            sign->Setup(entry.frame, entry.digit, color);
        return sign;
    }
    return nullptr;
}

bool WheelDigidsFactory::IsCurrencyExists() const {
    auto it = currency.find(CurrentWheelLanguage());
    return it != currency.end() && !it->second.empty();
}

// Creates a sign even for a language that has no mark, with empty picture names, which is why
// SetUI asks IsCurrencyExists first.
UIWheelSign* WheelDigidsFactory::GetCurrency(Color color, Node* parent) const {
    if (!parent)
        return nullptr;
    std::string language = CurrentWheelLanguage();
    auto sign = currency.find(language);
    auto frame = currencyFrame.find(language);
    Node* n = Templates::Create(wheelDigitPrefab, *parent);
    auto* view = n ? n->GetComponent<UIWheelSign>() : nullptr;
    if (view)
        view->Setup(frame != currencyFrame.end() ? frame->second : std::string(),
                    sign != currency.end() ? sign->second : std::string(), color);
    return view;
}

// ---- UIWheelPiece ----

void UIWheelPiece::DefineConnections() {
    if (Node* n = node()->Find("Sector"))
        pieceImage = n->GetComponent<Image>();
    holderRect = node()->Find("Holder");
    numbersRect = node()->Find("Holder/Numbers");
    currencyRect = node()->Find("Holder/Currency");
}

// Can be called again on the same view, since SetUI clears the earlier signs before adding new
// ones.
void UIWheelPiece::Initialize(const WheelPiece& piece) {
    piece_ = piece;
    SetUI();
}

void UIWheelPiece::ClearSigns() {
    for (Node* holder : {numbersRect, currencyRect}) {
        if (!holder)
            continue;
        for (const auto& child : holder->children())
            Destroy(child.get());
    }
}

void UIWheelPiece::SetUI() {
    if (pieceImage) {
        pieceImage->picture = piece_.Sprite();
        // Has to come after the picture, whose own size it takes.
        pieceImage->SetNativeSize();
    }
    ClearSigns();
    // The new signs are gathered here and laid out from this list, so the layout doesn't depend on
    // what else the holders contain.
    std::vector<UIWheelSign*> digits;
    UIWheelSign* mark = nullptr;
    // A field that isn't cash shows its picture alone.
    if (piece_.cashType == CashType::Cash && digidsFactory) {
        // An amount of 1500 becomes the signs 1, 5, 0, 0, the first nearest the rim. Characters
        // other than digits, such as a minus, are skipped.
        for (char c : std::to_string(piece_.Value()))
            if (c >= '0' && c <= '9')
                if (UIWheelSign* sign = digidsFactory->GetDigit(c - '0', piece_.color, numbersRect))
                    digits.push_back(sign);
        if (digidsFactory->IsCurrencyExists())
            mark = digidsFactory->GetCurrency(piece_.color, currencyRect);
    }
    if (holderRect) {
        // The limit itself counts as wide: 15 degrees gets 25 on each side, 16 degrees gets 50.
        float inset = piece_.angle < kThinFieldLimit ? kThinInset : kWideInset;
        SetHorizontalOffsets(holderRect->rect(), inset, -inset);
    }
    LayOutSigns(digits, mark);
}

// Finds one size for all signs in two steps, first by the holder's height, then by the width left
// at the lowest sign, and places them from the top down. It reads the rectangles as they are at
// the time, so a later change of the field's size needs a new layout.
void UIWheelPiece::LayOutSigns(const std::vector<UIWheelSign*>& digits, UIWheelSign* mark) {
    if (!holderRect || !numbersRect || !currencyRect)
        return;
    const float height = holderRect->LocalRect().height;
    const float n = static_cast<float>(digits.size());
    // size × (1 + (n − 1) × pitch + (mark ? 1 : 0)) + gap ≤ height
    const float units = (n > 0 ? 1 + (n - 1) * kDigitPitch : 0) + (mark ? 1.f : 0.f);
    // The gap separates digits from a mark, so it is dropped when either is absent.
    const float gap = mark && n > 0 ? kMarkGap : 0.f;
    // The template's holder is 0.52 × 320 = 166.4 high. Four digits and a mark take 1 + 3 × 0.86 +
    // 1 = 4.58 units, so the size is (166.4 - 4) / 4.58, about 35.46. Without any sign the units
    // are 0, and the check avoids dividing by them.
    float size = units > 0 ? std::min(kSignSize, (height - gap) / units) : kSignSize;
    // The field narrows towards the hub: the lowest sign must fit between its sides.
    const float holderTop = holderRect->rect().anchorMax.y * node()->LocalRect().height;
    const float halfTan = std::tan(piece_.angle / 2 * 3.14159265f / 180);
    // At a distance d from the centre the sector is d × tan(half its angle) wide to each side, and
    // d is taken at the lowest sign's bottom edge. Shrinking also lifts that edge into a wider
    // part: in a 10 degree field the 35.46 above goes down to 29.46. The loop stops once the size
    // is 20 or less, so signs may still be wider than a very thin field.
    while (size > 20 && size / 2 > (holderTop - size * units - gap) * halfTan)
        size -= 1;
    // With the pivot at the top middle, `top` is the distance from the holder's top edge to the
    // sign's own.
    auto place = [size](Node& n, float top) {
        n.rect().SetPlaced({0.5f, 1}, {0, -top}, {size, size});
        n.rect().pivot = {0.5f, 1};
    };
    // Spread over the whole holder, so digits and mark are measured from the same top edge.
    numbersRect->rect().SetStretch();
    for (std::size_t i = 0; i < digits.size(); ++i)
        place(*digits[i]->node(), static_cast<float>(i) * size * kDigitPitch);
    const float digitsHeight = n > 0 ? size * (1 + (n - 1) * kDigitPitch) : 0.f;
    // Here the holder of the mark gets the sign's size and place, and the mark is then stretched
    // over it.
    place(*currencyRect, digitsHeight + gap);
    if (mark)
        mark->node()->rect().SetStretch();
}

void UIWheelPiece::SetRotation(float angle) {
    node()->rect().rotationZ = angle;
}

void UIWheelPiece::SetParent(Node* parent) {
    if (parent)
        node()->SetParent(parent);
}

// Adds up the rotations from the field to the root: a field at 50 on content at 330 gives 380, not
// wrapped to 20. It uses the content's rotation as it stands, so SelectPiece brings that up to
// date first.
float UIWheelPiece::ScreenRotation() const {
    float r = 0;
    for (const Node* n = node(); n; n = n->parent())
        r += n->rect().rotationZ;
    return r;
}

bool UIWheelPiece::IsOnTop(float angleOffset) const {
    return IsFieldOnTop(ScreenRotation(), piece_.angle, angleOffset);
}

float UIWheelPiece::AddValue() const {
    return pieceImage ? pieceImage->brightness : 0.f;
}

void UIWheelPiece::SetAddValue(float value) {
    // Every field view has its own image, so the highlight never bleeds onto the
    // other fields that share the picture.
    if (pieceImage)
        pieceImage->brightness = value;
}

void UIWheelPiece::PlaySelected() {
    // Two blinks at once would both flip `lighten` and write the same brightness.
    if (blinkRoutine_)
        StopRoutine(blinkRoutine_);
    blinkRoutine_ = StartRoutine(Blink());
}

Routine UIWheelPiece::Blink() {
    // `lighten` tells whether the field is lit now. After ResetState it is false, so the first
    // tick lights the field.
    for (int i = 0; i < ticksCount; ++i) {
        SetAddValue(lighten ? 0.f : lightenValue);
        lighten = !lighten;
        co_await WaitSeconds{yieldTime};
    }
    // Ends lit whether ticksCount is odd or even, and the field stays so until ResetState.
    lighten = true;
    SetAddValue(lightenValue);
}

void UIWheelPiece::ResetState() {
    // Stopped before the brightness is cleared, or a blink waiting for its next tick would light
    // the field again.
    if (blinkRoutine_) {
        StopRoutine(blinkRoutine_);
        blinkRoutine_ = 0;
    }
    lighten = false;
    SetAddValue(0);
}

// ---- WheelPiecesFactory ----

const WheelPiecesFactory& WheelPiecesFactory::Default() {
    static const WheelPiecesFactory factory;
    return factory;
}

// Returns null without a parent or a usable template, and UIWheel then adds no view for that
// field.
UIWheelPiece* WheelPiecesFactory::CreatePiece(const WheelPiece& piece, Node* parent,
                                              float rotation) const {
    if (!parent)
        return nullptr;
    Node* n = Templates::Create(cashTypeWheelPiece, *parent);
    auto* view = n ? n->GetComponent<UIWheelPiece>() : nullptr;
    if (!view)
        return nullptr;
    n->rect().localScale = {1, 1, 1};
    // The template's pivot is the field's bottom middle, so with no offset the rotation swings the
    // sector about that point.
    n->rect().anchoredPosition = {0, 0};
    view->SetRotation(rotation);
    view->Initialize(piece);
    return view;
}

// ---- templates ----

void RegisterWheelPieceTemplates() {
    Templates::Register(std::string(UIWheelSign::kTemplate), [](Node& parent) {
        Node* root = parent.AddChild(std::string(UIWheelSign::kTemplate));
        root->rect().sizeDelta = {44, 44};
        AddImage(*root, "Frame");
        AddImage(*root, "Sign");
        root->AddComponent<UIWheelSign>();
        return root;
    });
    Templates::Register(std::string(UIWheelPiece::kTemplate), [](Node& parent) {
        Node* root = parent.AddChild(std::string(UIWheelPiece::kTemplate));
        // Turns about the wheel's centre, the sector pointing up from it.
        root->rect().pivot = {0.5f, 0};
        root->rect().sizeDelta = {130, 320};
        Node* sector = AddImage(*root, "Sector")->node();
        // Held at the bottom middle, so the sector keeps its foot in place when SetUI gives it the
        // picture's size.
        sector->rect().anchorMin = sector->rect().anchorMax = {0.5f, 0};
        sector->rect().pivot = {0.5f, 0};
        sector->rect().sizeDelta = {130, 320};
        Node* holder = root->AddChild("Holder");
        // Of the height of 320 the signs get the part from 144 to 310.4 above the centre;
        // LayOutSigns reads the upper anchor to know how far out the first sign begins.
        holder->rect().anchorMin = {0, 0.45f};
        holder->rect().anchorMax = {1, 0.97f};
        holder->rect().sizeDelta = {0, 0};
        // The field lays out its signs itself (LayOutSigns).
        Node* numbers = holder->AddChild("Numbers");
        numbers->rect().SetStretch();
        Node* currency = holder->AddChild("Currency");
        currency->rect().SetPlaced({0.5f, 1}, {0, 0}, {44, 44});
        // Added after the nodes that DefineConnections finds by these names.
        root->AddComponent<UIWheelPiece>();
        return root;
    });
}

}  // namespace velmora
