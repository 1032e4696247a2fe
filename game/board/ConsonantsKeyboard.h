#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"

namespace velmora {

class Canvas;
class CanvasGroup;
class ConsonantsKeyboard;
class Image;
class SentencePanelController;
class Text;

// One key of the consonant keyboard. Pressed and released, it names its letter once
// and stays locked for the rest of the level.
class ConsonantPanel : public Behaviour,
                       public IPointerDownHandler,
                       public IPointerUpHandler,
                       public IPointerExitHandler {
  public:
    static constexpr std::string_view kTemplateName = "ConsonantPanel";
    static constexpr float kKeyFadeSeconds = 0.35f;

    Text* letter = nullptr;      // "Letter"
    Image* highlight = nullptr;  // "Highlight"
    Image* locked = nullptr;     // "Locked"
    Image* panel = nullptr;      // the key's own background
    std::string character;
    bool isAvailableToGuess = true;
    bool isPressed = false;
    ConsonantsKeyboard* keyboard = nullptr;
    bool inputEnabled = false;
    AudioClip pressAudio{"Sounds/key_press"};

    void DefineConnections();
    void Setup(ConsonantsKeyboard* owner, std::string c);
    void SetPanelAsInactive();
    void SetInpt(bool state) { inputEnabled = state; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

  protected:
    void Awake() override { DefineConnections(); }

  private:
    void FadeOutHighlight(bool thenFadeKey);
    void FadeKeyStep(float v);

    TweenHandle highlightFade_;
    TweenHandle keyFade_;
    bool connected_ = false;
};

// The consonants of the run's language in rows, for naming a letter after a spin.
// Built once per level; slides in and out of the bottom panel.
class ConsonantsKeyboard : public Behaviour {
  public:
    static constexpr std::string_view kTemplateName = "ConsonantsKeyboard";
    static constexpr int kMaxRows = 4;

    // The keyboard node with its rows (and the key template registered).
    static ConsonantsKeyboard* Build(Node& parent);
    static void RegisterTemplates();

    std::function<void(const std::string&)> OnConsonantSelected;
    std::vector<ConsonantPanel*> letterPanels;
    WeakRef<SentencePanelController> sentencePanelController;
    CanvasGroup* keyboardCanvasGroup = nullptr;
    Canvas* canvas = nullptr;
    float startingPosition = 0;
    float finalPosition = 0;
    bool activeFourRows = false;

    void SetUpEvents(std::function<void(const std::string&)> onSelected) {
        OnConsonantSelected = std::move(onSelected);
    }
    // Makes the keys for the run's language, unless they are made already.
    void BuildKeys();
    // The same for a given language and letter list (tools and tests).
    void BuildKeys(std::string_view displayName, const std::vector<std::string>& consonants);
    bool IsBuilt() const { return built_; }

    void Show();
    void Hide();
    bool IsVisible() const { return isVisible_; }
    bool IsSliding() const { return slide_.IsActive(); }
    void DisableLetter(const std::string& character);
    void SetInput(bool state);
    void SetProgress(float v);

    // Called by a key on its release.
    void KeySelected(const std::string& character);

  protected:
    void Awake() override;
    void Start() override { BuildKeys(); }

  private:
    void DefineConnections();

    TweenHandle slide_;
    bool isVisible_ = false;
    bool built_ = false;
    bool connected_ = false;
};

}  // namespace velmora
