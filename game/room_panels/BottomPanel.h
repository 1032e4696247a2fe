#pragma once

#include <memory>
#include <string_view>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "engine/tween/Tween.h"
#include "game/game_room/GameRoomInterfaces.h"

namespace velmora {

class ConsonantsKeyboard;
class HintButton;
class InputButtons;
class SolvingKeyboard;
class UI_ActionNotificationsController;
class UI_BottomPanelMessages;
class UI_Timer;
class UI_WaitForMovePanel;
class UI_WaitToStartPanel;
class VowelsKeyboard;

// A keyboard seen as one of the bottom panel's exchangeable panels.
template <typename T>
class KeyboardPanel final : public IBottomPanel {
  public:
    explicit KeyboardPanel(T* keyboard = nullptr) : keyboard_(keyboard) {}
    T* Get() const { return keyboard_.Get(); }
    bool IsVisible() const override { return keyboard_ && keyboard_->IsVisible(); }
    void Show() override {
        if (T* k = keyboard_.Get())
            k->Show();
    }
    void Hide() override {
        if (T* k = keyboard_.Get())
            k->Hide();
    }

  private:
    WeakRef<T> keyboard_;
};

// The lower part of the game room, through which the local player acts and the game
// tells what happens. At most one of its exchangeable panels (input buttons, the three
// keyboards, the two waiting panels) is up at a time; showing one hides the previous.
// The turn engine drives it through IGameRoomBottomPanel.
class BottomPanel : public Behaviour, public IGameRoomBottomPanel {
  public:
    // How much lower than its own place the hint button sits over the solving keyboard.
    static constexpr float kSolvingHintDrop = 24;
    static constexpr std::string_view kNodeName = "BottomPanel";
    static constexpr float kResizeSeconds = 0.3f;

    // The panel with all its parts under `parent` (the game room's node).
    static BottomPanel* Build(Node& parent);

    InputButtons* bottomPanel = nullptr;  // "InputButtons"
    VowelsKeyboard* vowelsKeyboard = nullptr;
    ConsonantsKeyboard* consonantsKeyboard = nullptr;
    SolvingKeyboard* solvingKeyboard = nullptr;
    UI_BottomPanelMessages* messagesPanel = nullptr;
    HintButton* hintButton = nullptr;
    UI_ActionNotificationsController* notifications = nullptr;
    UI_WaitToStartPanel* waitToStartPanel = nullptr;
    UI_Timer* timer = nullptr;
    UI_WaitForMovePanel* waitForMovePanel = nullptr;
    IBottomPanel* activePanel = nullptr;
    bool isExpanded = false;
    Vec2 foldedSize;
    Vec2 expandedSmallSize;
    Vec2 expandedBigSize;
    Vec2 expandedSize;

    // The engine's handlers for the input buttons and the hint button.
    void SetInput(GameRoomInput input) override;

    void HideAll() override;
    void SetInputNotes(std::string vowelNote, std::string spinNote) override;
    void ShowInputButtons(bool isVowelActive, bool isSpinActive, bool vowelsExists,
                          bool consonantsExists) override;
    void ShowVowelsKeyboard(LetterHandler onSelected, Action onCanceled) override;
    void ShowConsonantsKeyboard(LetterHandler onSelected) override;
    void ShowSolvingKeyboard(Action onAccept, Action onClose) override;
    void DisableLetter(const std::string& letter) override;
    void ShowMessage(const MessageData& message) override;
    void HideMessage() override;
    void ShowNotification(std::shared_ptr<const ActionNotifications::IActionData> data) override;
    void ShowWaitForMovePanel() override;
    void ShowWaitToStartPanel(int turnID, Action onStartGame) override;
    void SetupTime(float seconds, TimerSize size, Action onTimesOut) override;
    void ShowTimer() override;
    void StartTimer() override;
    void PauseTimer() override;
    void HideTimer() override;
    void ActivateHintButton() override;
    void HideHint() override;
    void ChangeColor(FrameColor frameColor) override;

    float GetSmallHeight() const { return expandedSmallSize.y; }
    float GetBigHeight() const { return expandedBigSize.y; }

    IBottomPanel* InputButtonsPanel();
    IBottomPanel* ConsonantsPanel() { return &consonantsPanel_; }
    IBottomPanel* VowelsPanel() { return &vowelsPanel_; }
    IBottomPanel* SolvingPanel() { return &solvingPanel_; }

  protected:
    void Awake() override;

  private:
    void DefineConnections();
    void HideActivePanel();
    void Fold();
    void Expand();

    KeyboardPanel<ConsonantsKeyboard> consonantsPanel_;
    KeyboardPanel<VowelsKeyboard> vowelsPanel_;
    KeyboardPanel<SolvingKeyboard> solvingPanel_;
    TweenHandle resize_;
    bool connected_ = false;
};

}  // namespace velmora
