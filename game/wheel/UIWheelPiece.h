#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "game/wheel/WheelPiece.h"

namespace velmora {

class Image;

// One digit or currency sign on a money field: a tinted frame with the sign over it.
class UIWheelSign : public Behaviour {
  public:
    static constexpr std::string_view kTemplate = "UI_WheelSign";

    Image* frameImage = nullptr;
    Image* signImage = nullptr;

    void DefineConnections();
    void Setup(std::string_view frame, std::string_view sign, Color color);

  protected:
    void Awake() override { DefineConnections(); }
};

struct WheelDigit {
    int value = 0;
    std::string digit;  // picture of the digit
    std::string frame;  // picture behind it
};

// The pictures money fields are spelled with.
class WheelDigidsFactory {
  public:
    std::vector<WheelDigit> digits;
    // Per language code; a language without an entry (or with an empty one) shows
    // no currency sign on the wheel.
    std::map<std::string, std::string, std::less<>> currency;
    std::map<std::string, std::string, std::less<>> currencyFrame;
    std::string wheelDigitPrefab{UIWheelSign::kTemplate};

    // The game's own set of digit and currency pictures.
    static const WheelDigidsFactory& Default();

    // Null when the digit has no picture or the template is missing.
    UIWheelSign* GetDigit(int digit, Color color, Node* parent) const;
    bool IsCurrencyExists() const;
    UIWheelSign* GetCurrency(Color color, Node* parent) const;
};

// The view of one field: its sector picture and, on money fields, the amount.
class UIWheelPiece : public Behaviour {
  public:
    static constexpr std::string_view kTemplate = "UI_WheelPiece";

    Image* pieceImage = nullptr;
    Node* numbersRect = nullptr;
    Node* currencyRect = nullptr;
    Node* holderRect = nullptr;
    const WheelDigidsFactory* digidsFactory = &WheelDigidsFactory::Default();

    int ticksCount = 7;
    float yieldTime = 0.1f;
    std::string shaderValueName = "_AddValue";
    float lightenValue = 0.5f;
    bool lighten = false;

    const WheelPiece& Piece() const { return piece_; }
    void SetPiece(const WheelPiece& piece) { piece_ = piece; }

    void DefineConnections();
    void Initialize(const WheelPiece& piece);
    // Places the amount's signs in the holder (see the .cpp for the rules).
    void LayOutSigns(const std::vector<UIWheelSign*>& digits, UIWheelSign* mark);
    void SetRotation(float angle);
    void SetParent(Node* parent);
    // Redraws the picture, digits and currency for the current language.
    void SetUI();

    // The blink of the field a spin chose; the field stays lit afterwards.
    void PlaySelected();
    void ResetState();
    bool IsOnTop(float angleOffset) const;

    // The view's rotation on screen: its own and all its parents'.
    float ScreenRotation() const;
    // The brightening the highlight puts on the picture (what "_AddValue" drives).
    float AddValue() const;
    void SetAddValue(float value);

  protected:
    void Awake() override { DefineConnections(); }

  private:
    Routine Blink();
    void ClearSigns();

    WheelPiece piece_;
    int blinkRoutine_ = 0;
};

// Makes field views from the one template every kind of field uses.
class WheelPiecesFactory {
  public:
    std::string cashTypeWheelPiece{UIWheelPiece::kTemplate};

    static const WheelPiecesFactory& Default();
    // Null when the template is missing.
    UIWheelPiece* CreatePiece(const WheelPiece& piece, Node* parent, float rotation) const;
};

// Builders of the field and sign templates; UIWheel registers them with its own.
void RegisterWheelPieceTemplates();

}  // namespace velmora
