#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/scene/Templates.h"
#include "engine/scene/Weak.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/PointerEvents.h"
#include "game/board/KeyboardKey.h"

namespace velmora {

class CanvasGroup;
class Image;
class SentencePanelController;
class Text;

// A key that lights while it is held. A finger that leaves it puts the light out and
// takes nothing.
class HighlightKey : public Behaviour,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerExitHandler {
  public:
    Image* highlight = nullptr;  // "Highlight"
    bool isPressed = false;

    void OnPointerExit(PointerEventData& data) override;

  protected:
    // The name of the highlight's fade-out, so that a later press can stop it.
    virtual std::string HighlightFadeId() const = 0;
    void FadeOutHighlight();

    TweenHandle highlightFade_;
};

// A letter key of the consonant and solving keyboards, locked once its letter is of
// no more use.
class LetterKey : public HighlightKey {
  public:
    Text* letter = nullptr;   // "Letter"
    Image* locked = nullptr;  // "Locked"
    Image* panel = nullptr;   // the key's own background
    std::string character;
    bool isAvailableToGuess = true;
    AudioClip pressAudio{"Sounds/key_press"};

    void DefineConnections();
    virtual void SetPanelAsInactive();

  protected:
    void Awake() override { DefineConnections(); }
    void SetCharacter(std::string c);
    std::string HighlightFadeId() const override { return "highlightFadeOut_" + character; }

  private:
    bool connected_ = false;
};

// What the three letter keyboards share: the node under the top of the bottom panel,
// the slide in and out, the board that tells which letters are known, and the rows
// of keys made from a template.
class KeyboardBase : public Behaviour {
  public:
    WeakRef<SentencePanelController> sentencePanelController;
    CanvasGroup* keyboardCanvasGroup = nullptr;
    float startingPosition = 0;
    float finalPosition = 0;

    bool IsBuilt() const { return built_; }
    bool IsVisible() const { return isVisible_; }
    bool IsSliding() const { return slide_.IsActive(); }
    void SetProgress(float v);

  protected:
    // The keyboard's node, `height` tall, with `rows` row containers. A keyboard with
    // its own canvas can be taken out of drawing while it is away.
    static Node* BuildFrame(Node& parent, std::string_view name, float height, int rows,
                            bool ownCanvas);
    // OK on the right and cancel on the left, half a row above the bottom; the OK node.
    static Node* BuildOkAndCancel(Node& keyboard);

    void Awake() override { DefineConnections(); }
    void OnDestroy() override { cancelClick_.Reset(); }

    // Finds the canvas group, the keyboard's own parts and the two places of the slide,
    // once.
    void DefineConnections();
    virtual void ConnectParts() {}
    // Hooks the keyboard's "OkButton" and "CancelButton" up; OK starts faded out.
    template <class Ok>
    Ok* ConnectOkAndCancel(std::function<bool()> onOk, std::function<void()> onCancel);

    // Begins making the keys: false when they are made already or there is no node.
    bool BeginBuild();
    // The board, found in the room when none was handed in.
    SentencePanelController* Board();
    // One key from `templateName` per letter, named after it and placed at its column
    // among `places`; `setUp` readies it, and a letter the board already shows is
    // locked.
    template <class Key, class SetUp>
    void AddKeys(Node& row, std::string_view templateName, const std::vector<std::string>& letters,
                 int places, SentencePanelController* board, std::vector<Key*>& keys,
                 SetUp&& setUp);
    // AddKeys for each of `rows` into "Row_1", "Row_2"...
    template <class Key, class SetUp>
    void AddKeyRows(const std::vector<std::vector<std::string>>& rows,
                    std::string_view templateName, SentencePanelController* board,
                    std::vector<Key*>& keys, SetUp&& setUp);

    // Slides to the shown place (or the hidden one); `done` when it is there.
    void SlideTo(bool shown, std::function<void()> done);

    TweenHandle slide_;
    Subscription cancelClick_;
    bool isVisible_ = false;
    bool built_ = false;

  private:
    static bool IsShown(SentencePanelController* board, const std::string& letter);

    bool connected_ = false;
};

template <class Ok>
Ok* KeyboardBase::ConnectOkAndCancel(std::function<bool()> onOk, std::function<void()> onCancel) {
    Ok* ok = nullptr;
    if (Node* okNode = node()->Find("OkButton")) {
        ok = okNode->GetComponent<Ok>();
        if (ok) {
            ok->DefineConnections();
            ok->onPressed = std::move(onOk);
            ok->KeyboardOkButton::FadeOut(true);
        }
    }
    if (Node* cancel = node()->Find("CancelButton"))
        if (auto* button = cancel->GetComponent<Button>())
            cancelClick_ = button->onClick.Subscribe(std::move(onCancel));
    return ok;
}

template <class Key, class SetUp>
void KeyboardBase::AddKeys(Node& row, std::string_view templateName,
                           const std::vector<std::string>& letters, int places,
                           SentencePanelController* board, std::vector<Key*>& keys, SetUp&& setUp) {
    const int length = static_cast<int>(letters.size());
    for (int k = 0; k < length; ++k) {
        Node* made = Templates::Create(templateName, row);
        auto* key = made ? made->GetComponent<Key>() : nullptr;
        if (!key)
            continue;
        const std::string& c = letters[static_cast<std::size_t>(k)];
        made->SetName(c);
        KeyboardKey::PlaceKey(*made, k, places);
        setUp(*key, c);
        if (IsShown(board, c))
            key->SetPanelAsInactive();
        keys.push_back(key);
    }
}

template <class Key, class SetUp>
void KeyboardBase::AddKeyRows(const std::vector<std::vector<std::string>>& rows,
                              std::string_view templateName, SentencePanelController* board,
                              std::vector<Key*>& keys, SetUp&& setUp) {
    for (std::size_t r = 0; r < rows.size(); ++r) {
        Node* row = node()->Find("Row_" + std::to_string(r + 1));
        if (!row)
            continue;
        AddKeys(*row, templateName, rows[r], static_cast<int>(rows[r].size()), board, keys, setUp);
    }
}

}  // namespace velmora
