#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/localization/KeyboardRows.h"

namespace velmora {

class Button;
class CanvasGroup;
class Image;
class SentencePanelController;
class Text;

// What the three letter keyboards share: their key rows, their slide in and out of
// the bottom panel, the key sound and the look of the OK button.
namespace KeyboardKey {

inline constexpr float kSlideTravel = 100;
inline constexpr float kSlideSeconds = 0.8f;
inline constexpr float kHighlightFadeSeconds = 0.3f;
inline constexpr float kLockedTextAlpha = 0.45f;

// Layout of the keys every keyboard template uses.
inline constexpr float kKeyWidth = 70;
inline constexpr float kKeyHeight = 76;
inline constexpr float kKeyPitch = 78;
inline constexpr float kRowPitch = 82;

// The letters of the run's language for a keyboard, cut into its rows. A language
// outside the row tables has no rows.
std::vector<std::vector<std::string>> RowsFor(KeyboardKind kind, std::string_view displayName,
                                              const std::vector<std::string>& letters);

// Row containers "Row_1".."Row_<count>" under a keyboard node, top row first.
void BuildRowContainers(Node& keyboard, int count, float top);
// Places a key created in a row at its column (rows centre their keys).
void PlaceKey(Node& key, int column, int rowLength);

// One-shot through the audio controller's effect source; nothing when there is none.
void PlaySound(const AudioClip& clip);

// The room's board when none was handed in.
SentencePanelController* FindBoard();

// The show/hide slide: v from `from` to `to` with ease-out-cubic; each step gets v.
TweenHandle Slide(Node* keyboard, float from, float to, std::function<void(float)> step);
// Opacity of a keyboard at slide value v (0 at the hidden place, 1 at the shown).
inline float SlideAlpha(float v, float starting, float final) {
    return final == starting ? 1.f : (v - starting) / (final - starting);
}

// Fades a graphic's alpha from where it is; named so a later press can stop it.
TweenHandle FadeGraphic(Graphic* graphic, float to, float seconds, std::string id = {});

// A plain coloured key: a background, "Highlight", "Locked" and "Letter" on top.
Node* BuildLetterKey(Node& parent, std::string_view name, bool withHighlight);

}  // namespace KeyboardKey

// The OK button of the vowel and solving keyboards: an image that brightens and a
// text that turns from violet-grey to orange as it becomes active.
class KeyboardOkButton : public Behaviour {
  public:
    static constexpr float kFadeSeconds = 0.35f;

    Image* buttonImage = nullptr;  // "OkButtonImage"
    Text* buttonText = nullptr;    // "OkButtonText"
    Button* buttonComponent = nullptr;
    Color inactiveTextColor = Color::FromHex("#735a7d");
    Color activeTextColor = Color::FromHex("#e55c20");
    // Called by a press; the button fades out unless it answers false (a press the
    // keyboard did not take).
    std::function<bool()> onPressed;

    void DefineConnections();
    void FadeStep(float v);
    void FadeIn();
    virtual void FadeOut(bool immediately = false);
    bool IsInteractable() const;
    float Value() const { return value_; }

  protected:
    void Awake() override;
    void OnDestroy() override;
    void SetInteractable(bool state);

    TweenHandle fade_;
    float value_ = 0;

  private:
    void OnClick();
    Subscription click_;
    bool connected_ = false;
};

// The OK and cancel buttons of a keyboard.
Node* BuildOkButton(Node& parent, std::string_view name, Vec2 position);
Node* BuildCancelButton(Node& parent, Vec2 position);

}  // namespace velmora
