#pragma once

#include <string>
#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"

namespace velmora {

class Image;
class Text;

// One tile of the sentence board. It hides `character` until it is guessed; while the
// player solves, it can hold a typed character instead.
class SentenceLetter : public Behaviour {
  public:
    static constexpr std::string_view kTemplateName = "SentenceLetter";
    static constexpr float kRevealFadeSeconds = 0.42f;

    // Registers the "SentenceLetter" template unless one is registered already (the
    // look can be replaced by registering another builder under the name first).
    static void RegisterTemplate();

    Text* letterText = nullptr;        // "Letter"
    Text* letterDetailText = nullptr;  // "LetterDetail"
    Image* detailImage = nullptr;      // "DetailImage"

    std::string character;
    std::string solvingCharacter;
    bool isGuessed = false;
    bool isOccupied = false;
    bool isHighlighted = false;
    bool usingHint = false;

    Color goldDetailLetter = Color::FromHex("#ff880600");
    Color pinkDetailLetter = Color::FromHex("#f93e6b00");
    std::string goldFrameSprite = "Board/frame_gold";
    std::string pinkFrameSprite = "Board/frame_pink";
    std::string highlightFrameSprite = "Board/frame_highlight";
    AudioClip uncoverAudio{"Sounds/letter_uncover"};

    // Finds the children by name; safe to call again.
    void DefineConnections();

    // A fresh hidden tile showing `c`, fully transparent.
    void Setup(std::string c);

    // The typed character replaces the hidden letter, fully visible.
    void SetSolvingCharacter(const std::string& c);
    // Back to the tile's own letter: transparent while it is hidden, still showing
    // when an earlier reveal has already shown it.
    void ResetSolvingCharacter();

    // The pulsing frame of the typing position, driven by the fixed step.
    void StartHighlight();
    void StopHighlight();

    // The coloured letter and frame fade in and out; the plain letter shows once the
    // fade-in ends. Pink for a hint, gold otherwise.
    void PlayUncoverAnimation(bool withSound);
    bool IsRevealAnimating() const { return reveal_.IsActive(); }
    bool IsLetterShown() const { return letterShown_; }
    // The end of a reveal without the animation: the letter up, no coloured copy.
    void ShowLetterAtOnce();

  protected:
    void Awake() override;
    void FixedUpdate() override;
    void OnDestroy() override;

  private:
    void SetRevealAlpha(float alpha);
    void SetHighlightAlpha(double alpha);

    AudioSource* audio_ = nullptr;
    Sequence reveal_;
    // The pulse runs on its own double so that whole fixed steps land exactly on 0 and 1.
    double highlightAlpha_ = 0;
    double highlightDirection_ = 1;
    // Set when a fade-in has shown the plain letter; a later reset keeps it showing.
    bool letterShown_ = false;
};

}  // namespace velmora
