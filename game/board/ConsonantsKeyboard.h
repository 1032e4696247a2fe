#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"
#include "game/board/KeyboardBase.h"

namespace velmora {

class Canvas;
class ConsonantsKeyboard;

// One key of the consonant keyboard. Pressed and released, it names its letter once
// and stays locked for the rest of the level.
class ConsonantPanel : public LetterKey {
  public:
    static constexpr std::string_view kTemplateName = "ConsonantPanel";
    static constexpr float kKeyFadeSeconds = 0.35f;

    ConsonantsKeyboard* keyboard = nullptr;
    bool inputEnabled = false;

    void Setup(ConsonantsKeyboard* owner, std::string c);
    void SetPanelAsInactive() override;
    void SetInpt(bool state) { inputEnabled = state; }

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;

  private:
    void FadeOutHighlightThenKey();
    void FadeKeyStep(float v);

    TweenHandle keyFade_;
};

// The consonants of the run's language in rows, for naming a letter after a spin.
// Built once per level; slides in and out of the bottom panel.
class ConsonantsKeyboard : public KeyboardBase {
  public:
    static constexpr std::string_view kTemplateName = "ConsonantsKeyboard";
    static constexpr int kMaxRows = 4;

    // The keyboard node with its rows (and the key template registered).
    static ConsonantsKeyboard* Build(Node& parent);
    static void RegisterTemplates();

    std::function<void(const std::string&)> OnConsonantSelected;
    std::vector<ConsonantPanel*> letterPanels;
    Canvas* canvas = nullptr;
    bool activeFourRows = false;

    void SetUpEvents(std::function<void(const std::string&)> onSelected) {
        OnConsonantSelected = std::move(onSelected);
    }
    // Makes the keys for the run's language, unless they are made already.
    void BuildKeys();
    // The same for a given language and letter list (tools and tests).
    void BuildKeys(std::string_view displayName, const std::vector<std::string>& consonants);

    void Show();
    void Hide();
    void DisableLetter(const std::string& character);
    void SetInput(bool state);

    // Called by a key on its release.
    void KeySelected(const std::string& character);

  protected:
    void Start() override { BuildKeys(); }
    void ConnectParts() override;
};

}  // namespace velmora
