/*
 * Runs one board tile: a hidden letter that can be pulsed as the typing position, overwritten by a
 * typed character, or revealed with a coloured fade. Setup starts a tile's life; the typing
 * methods change only what the plain letter shows and keep `character` as the answer. The pulse
 * and the reveal both draw on detailImage, so only one may run at a time, and the reveal stops the
 * pulse before it begins. letterShown_ records that the plain letter is up, which lets a reset
 * after typing restore the right opacity.
 */
#include "game/board/SentenceLetter.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Graphic.h"

namespace velmora {
namespace {

// Dark violet letters on the white tiles.
constexpr Color kLetterColor{0.20f, 0.13f, 0.36f, 0.f};

Node* BuildSentenceLetter(Node& parent) {
    Node* tile = parent.AddChild(std::string(SentenceLetter::kTemplateName));
    tile->rect().SetStretch();
    auto* face = tile->AddComponent<Image>();
    face->picture = "Board/tile";
    face->raycastTarget = false;

    Node* frame = tile->AddChild("DetailImage");
    frame->rect().SetStretch();
    auto* frameImage = frame->AddComponent<Image>();
    frameImage->color = Color{1, 1, 1, 0};
    frameImage->raycastTarget = false;

    // Both texts start transparent through the zero alpha of kLetterColor. LetterDetail comes
    // second so that the coloured copy lies over the plain letter.
    for (const char* name : {"Letter", "LetterDetail"}) {
        Node* n = tile->AddChild(name);
        n->rect().SetStretch();
        auto* text = n->AddComponent<Text>();
        text->bestFit = true;
        text->color = kLetterColor;
        text->fontSize = 40;
        text->bold = true;
        text->alignment = TextAnchor::MiddleCenter;
        text->raycastTarget = false;
    }

    tile->AddComponent<AudioSource>();
    // The children must exist by now, since DefineConnections looks them up by name.
    tile->AddComponent<SentenceLetter>()->DefineConnections();
    return tile;
}

}  // namespace

void SentenceLetter::RegisterTemplate() {
    if (!Templates::Has(kTemplateName))
        Templates::Register(std::string(kTemplateName), BuildSentenceLetter);
}

void SentenceLetter::Awake() {
    DefineConnections();
}

void SentenceLetter::OnDestroy() {
    // The fades are owned by the node; they call back into this component.
    reveal_.Stop();
}

void SentenceLetter::DefineConnections() {
    Node* n = node();
    if (!n)
        return;
    // The unnamed pointer parameter is there only so that T is deduced from the member being
    // filled. A missing child or component gives null, which the other methods check for.
    auto find = [n]<typename T>(std::string_view name, T*) -> T* {
        Node* child = n->Find(name);
        return child ? child->GetComponent<T>() : nullptr;
    };
    letterText = find("Letter", letterText);
    letterDetailText = find("LetterDetail", letterDetailText);
    detailImage = find("DetailImage", detailImage);
    audio_ = n->GetComponent<AudioSource>();
}

// An earlier reveal is stopped before the alphas are cleared; its next step or its callback would
// otherwise bring the letter back.
void SentenceLetter::Setup(std::string c) {
    character = std::move(c);
    solvingCharacter.clear();
    isGuessed = isOccupied = isHighlighted = usingHint = false;
    letterShown_ = false;
    reveal_.Stop();
    if (letterText) {
        letterText->text = character;
        ImageExtension::SetAlpha(*letterText, 0);
    }
    if (letterDetailText) {
        letterDetailText->text = character;
        ImageExtension::SetAlpha(*letterDetailText, 0);
    }
    if (detailImage)
        ImageExtension::SetAlpha(*detailImage, 0);
}

// `character` stays untouched, so the typed letter can be compared with it and later taken back.
void SentenceLetter::SetSolvingCharacter(const std::string& c) {
    solvingCharacter = c;
    isOccupied = true;
    if (letterText) {
        letterText->text = c;
        ImageExtension::SetAlpha(*letterText, 1);
    }
}

// A tile whose reveal has passed its fade-in keeps showing its own letter; any other goes back to
// transparent.
void SentenceLetter::ResetSolvingCharacter() {
    solvingCharacter.clear();
    isOccupied = false;
    if (letterText) {
        letterText->text = character;
        ImageExtension::SetAlpha(*letterText, letterShown_ ? 1.f : 0.f);
    }
}

// The sprite is set on each start because a reveal may have left the gold or pink one on the same
// image.
void SentenceLetter::StartHighlight() {
    if (isHighlighted)
        return;  // keep the pulse going rather than restarting it
    isHighlighted = true;
    highlightDirection_ = 1;
    if (detailImage)
        detailImage->picture = highlightFrameSprite;
    SetHighlightAlpha(0);
}

void SentenceLetter::StopHighlight() {
    // A tile that is not pulsing may be in its reveal, which owns the frame then.
    if (!isHighlighted)
        return;
    isHighlighted = false;
    SetHighlightAlpha(0);
}

void SentenceLetter::SetHighlightAlpha(double alpha) {
    highlightAlpha_ = alpha;
    if (detailImage)
        ImageExtension::SetAlpha(*detailImage, static_cast<float>(alpha));
}

void SentenceLetter::FixedUpdate() {
    if (!isHighlighted)
        return;
    // Two full opacities a second at the usual 0.02 s step: up to 1, down to 0, again.
    constexpr double kSnap = 1e-6;
    // At 0.02 s a step changes alpha by 0.04, so 25 steps lead up to 1 and 25 more back to 0, one
    // pulse a second. The snap margin catches sums that rounding leaves just short of either end.
    double alpha = highlightAlpha_ + highlightDirection_ * 2.0 * Time::fixedDeltaTime();
    if (alpha >= 1 - kSnap) {
        alpha = 1;
        highlightDirection_ = -1;
    } else if (alpha <= kSnap) {
        alpha = 0;
        highlightDirection_ = 1;
    }
    SetHighlightAlpha(alpha);
}

// Pulse and reveal are stopped first, as either would go on writing alphas after this call.
// isGuessed is not changed here; that is the board's business.
void SentenceLetter::ShowLetterAtOnce() {
    StopHighlight();
    reveal_.Stop();
    solvingCharacter.clear();
    isOccupied = false;
    letterShown_ = true;
    if (letterText) {
        letterText->text = character;
        ImageExtension::SetAlpha(*letterText, 1);
    }
    SetRevealAlpha(0);
}

void SentenceLetter::SetRevealAlpha(float alpha) {
    if (letterDetailText)
        ImageExtension::SetAlpha(*letterDetailText, alpha);
    if (detailImage)
        ImageExtension::SetAlpha(*detailImage, alpha);
}

// Reads usingHint when it starts, so the flag must be set before the call. The pulse is stopped
// first, because FixedUpdate would otherwise overwrite the frame's alpha during the reveal.
void SentenceLetter::PlayUncoverAnimation(bool withSound) {
    StopHighlight();
    reveal_.Stop();
    if (letterDetailText) {
        letterDetailText->text = character;
        letterDetailText->color = usingHint ? pinkDetailLetter : goldDetailLetter;
    }
    if (detailImage) {
        detailImage->picture = usingHint ? pinkFrameSprite : goldFrameSprite;
        ImageExtension::SetAlpha(*detailImage, 0);
    }
    if (withSound && audio_)
        audio_->PlayOneShot(uncoverAudio);

    auto fade = [this](float from, float to) {
        return Tweens::Value(this, from, to, kRevealFadeSeconds,
                             [this](float a) { SetRevealAlpha(a); })
            .SetEase(Ease::InOutSine);
    };
    // Takes 0.84 s in all: 0.42 s up, the plain letter set beneath the coloured copy at its peak,
    // then 0.42 s down to uncover it. A reveal stopped before the peak leaves letterShown_ false.
    reveal_ = Tweens::NewSequence(this)
                  .Append(fade(0, 1))
                  .AppendCallback([this] {
                      letterShown_ = true;
                      if (letterText) {
                          letterText->text = character;
                          ImageExtension::SetAlpha(*letterText, 1);
                      }
                  })
                  .Append(fade(1, 0));
}

}  // namespace velmora
