/*
 * Builds the game room's lower panel and passes the turn engine's calls on to its parts. The parts
 * are looked up by node name once, by whichever comes first, Awake or a public call that needs
 * them. The exchangeable panels share activePanel: a Show call hides the current one, which also
 * folds the panel, then records its own, and the solving keyboard expands the panel again. Timer,
 * messages, notifications and hint button live outside that slot and have their own calls.
 */
#include "game/room_panels/BottomPanel.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/player_state/Globals.h"
#include "game/room_panels/HintButton.h"
#include "game/room_panels/InputButtons.h"
#include "game/room_panels/UI_ActionNotification.h"
#include "game/room_panels/UI_BottomPanelMessages.h"
#include "game/room_panels/UI_Timer.h"
#include "game/room_panels/UI_WaitPanels.h"

namespace velmora {

BottomPanel* BottomPanel::Build(Node& parent) {
    Node* n = parent.AddChild(std::string(kNodeName));
    const Vec2 folded{720, 420};
    n->rect().SetPlaced({0.5f, 0}, {0, 0}, folded);
    // With the pivot on the bottom edge, a change of height moves the top edge and leaves the
    // bottom where it is.
    n->rect().pivot = {0.5f, 0};
    n->AddComponent<Canvas>()->sortingOrder = 10;
    n->AddComponent<GraphicRaycaster>();
    auto* background = n->AddComponent<Image>();
    background->picture = "Panel/background";
    background->color = Color::FromHex("#2a1650");
    // Order is draw order: later parts lie on top.
    UI_BottomPanelMessages::Build(*n);
    InputButtons::Build(*n);
    ConsonantsKeyboard::Build(*n);
    VowelsKeyboard::Build(*n);
    SolvingKeyboard::Build(*n);
    UI_WaitToStartPanel::Build(*n);
    UI_WaitForMovePanel::Build(*n);
    UI_ActionNotificationsController::Build(*n);
    UI_Timer::Build(*n);
    HintButton* hint = HintButton::Build(*n);
    // The gem stock rides on the hint button, so a player sees what a hint costs.
    if (UI_HintsView* stock = hint ? UI_HintsView::Build(*hint->node()) : nullptr) {
        stock->node()->rect().SetPlaced({1, 1}, {-4, -8}, {56, 36});
        auto* badge = stock->node()->AddComponent<Image>();
        badge->picture = "Notifications/amount_badge";
        badge->raycastTarget = false;
    }
    // Added after the parts, because DefineConnections searches for them a single time and a part
    // absent at that moment would stay null.
    auto* panel = n->AddComponent<BottomPanel>();
    panel->foldedSize = folded;
    panel->expandedSmallSize = {720, 500};
    panel->expandedBigSize = {720, 510};
    return panel;
}

void BottomPanel::Awake() {
    DefineConnections();
}

// Does its work once and returns at once afterwards, so public methods can call it freely. Without
// a node it leaves connected_ false, and the next call tries again.
void BottomPanel::DefineConnections() {
    if (connected_ || !node())
        return;
    connected_ = true;
    Node* n = node();
    // The second argument serves only to deduce T from the member being filled; its value is
    // ignored. A missing child or component gives null, which is why the methods below test each
    // part before using it.
    auto part = [n]<typename T>(std::string_view name, T*) -> T* {
        Node* c = n->Find(name);
        return c ? c->GetComponent<T>() : nullptr;
    };
    bottomPanel = part(InputButtons::kNodeName, bottomPanel);
    consonantsKeyboard = part(ConsonantsKeyboard::kTemplateName, consonantsKeyboard);
    vowelsKeyboard = part(VowelsKeyboard::kTemplateName, vowelsKeyboard);
    solvingKeyboard = part(SolvingKeyboard::kTemplateName, solvingKeyboard);
    messagesPanel = part(UI_BottomPanelMessages::kNodeName, messagesPanel);
    hintButton = part(HintButton::kNodeName, hintButton);
    notifications = part(UI_ActionNotificationsController::kNodeName, notifications);
    waitToStartPanel = part(UI_WaitToStartPanel::kNodeName, waitToStartPanel);
    timer = part(UI_Timer::kNodeName, timer);
    waitForMovePanel = part(UI_WaitForMovePanel::kNodeName, waitForMovePanel);
    // activePanel may point at these three members, so they are filled here, before a Show method
    // can store their address, and keep that address for the life of the panel.
    consonantsPanel_ = KeyboardPanel<ConsonantsKeyboard>(consonantsKeyboard);
    vowelsPanel_ = KeyboardPanel<VowelsKeyboard>(vowelsKeyboard);
    solvingPanel_ = KeyboardPanel<SolvingKeyboard>(solvingKeyboard);
}

void BottomPanel::SetInput(GameRoomInput input) {
    DefineConnections();
    // Installed before the early return below, so hints work even without the input buttons.
    if (hintButton)
        hintButton->onHintRequested = std::move(input.useHint);
    if (!bottomPanel)
        return;
    bottomPanel->onVowel = std::move(input.buyVowel);
    bottomPanel->onSpin = std::move(input.spinWheel);
    bottomPanel->onSolve = std::move(input.solve);
    bottomPanel->onPass = std::move(input.pass);
}

IBottomPanel* BottomPanel::InputButtonsPanel() {
    return bottomPanel;
}

// ---------------------------------------------------------------------------------
// Exchangeable panels

void BottomPanel::HideActivePanel() {
    if (activePanel)
        activePanel->Hide();
    // Cleared even when nothing was up, so the slot is empty if the panel that should come next
    // turns out to be missing.
    activePanel = nullptr;
    Fold();
}

void BottomPanel::Fold() {
    if (!isExpanded)
        return;
    // The running resize is stopped first; otherwise two tweens would drive the same size towards
    // different targets.
    resize_.Stop();
    resize_ = Tweens::Resize(node(), foldedSize, kResizeSeconds);
    // Set as the tween starts, so isExpanded tells where the size is heading and not what it is
    // during the 0.3 seconds of the resize.
    isExpanded = false;
}

void BottomPanel::Expand() {
    const Globals* globals = Globals::Instance();
    // Without Globals the small expanded size is used, 500 high with the values from Build; a
    // false defaultKeyboardSize picks the one of 510.
    const bool fourRows = globals ? globals->defaultKeyboardSize : true;
    expandedSize = fourRows ? expandedSmallSize : expandedBigSize;
    resize_.Stop();
    resize_ = Tweens::Resize(node(), expandedSize, kResizeSeconds);
    isExpanded = true;
}

// Takes down the exchangeable panel and the hint button. Messages, notifications and the timer
// stay as they are and have to be hidden by their own calls.
void BottomPanel::HideAll() {
    DefineConnections();
    HideActivePanel();
    HideHint();
}

void BottomPanel::ShowInputButtons(bool isVowelActive, bool isSpinActive, bool vowelsExists,
                                   bool consonantsExists) {
    DefineConnections();
    HideActivePanel();
    if (bottomPanel) {
        // Set up before showing, so the buttons do not appear in the state of the previous turn.
        bottomPanel->SetUp(isVowelActive, isSpinActive, vowelsExists, consonantsExists);
        bottomPanel->Show();
        activePanel = bottomPanel;
    }
    // Unlike the keyboards, this does not activate the hint button: one that is hidden stays
    // hidden, because OnDefaultPosition does nothing while the button is inactive.
    if (hintButton)
        hintButton->OnDefaultPosition();
}

void BottomPanel::SetInputNotes(std::string vowelNote, std::string spinNote) {
    DefineConnections();
    if (bottomPanel) {
        bottomPanel->vowelNote = std::move(vowelNote);
        bottomPanel->spinNote = std::move(spinNote);
    }
}

void BottomPanel::ShowConsonantsKeyboard(LetterHandler onSelected) {
    DefineConnections();
    HideActivePanel();
    if (consonantsKeyboard) {
        consonantsKeyboard->SetUpEvents(std::move(onSelected));
        consonantsKeyboard->Show();
        activePanel = &consonantsPanel_;
    }
    if (hintButton) {
        // Activate has to come first, since the position methods return without moving or fading
        // in an inactive button.
        hintButton->Activate();
        hintButton->OnConsonantPosition();
    }
}

void BottomPanel::ShowVowelsKeyboard(LetterHandler onSelected, Action onCanceled) {
    DefineConnections();
    HideActivePanel();
    if (vowelsKeyboard) {
        // The handlers are replaced on each showing, so a letter or a cancel reaches the caller of
        // this turn.
        vowelsKeyboard->SetupEvents(std::move(onSelected), std::move(onCanceled));
        vowelsKeyboard->Show();
        activePanel = &vowelsPanel_;
    }
    if (hintButton) {
        hintButton->Activate();
        hintButton->OnVowelPosition();
    }
}

void BottomPanel::ShowSolvingKeyboard(Action onAccept, Action onClose) {
    DefineConnections();
    HideActivePanel();
    if (solvingKeyboard) {
        solvingKeyboard->SetupEvents(std::move(onAccept), std::move(onClose));
        solvingKeyboard->Show();
        activePanel = &solvingPanel_;
    }
    // Must follow HideActivePanel, which folds, and precede the hint placement below, which reads
    // the expandedSize chosen here. If the panel was already expanded, the fold just begun is
    // stopped and the resize goes back up.
    Expand();
    if (hintButton) {
        hintButton->Activate();
        // Lower than its usual place, by as much as the panel grew beyond its small
        // expanded height too: up there it would cover the board's bottom row.
        const float grown = expandedSize.y - expandedSmallSize.y;
        // With the height of 20 that HintButton::Build records, the small size gives 20 - 24 - 0 =
        // -4 and the big one 20 - 24 - 10 = -14.
        hintButton->MoveToPositionX(hintButton->centerPosition,
                                    hintButton->verticalPosition - kSolvingHintDrop - grown);
    }
}

void BottomPanel::ShowNotification(std::shared_ptr<const ActionNotifications::IActionData> data) {
    DefineConnections();
    HideActivePanel();
    // Not stored in activePanel, so a panel shown later does not hide the notification through
    // that slot.
    if (notifications)
        notifications->ShowNotification(std::move(data));
}

void BottomPanel::ShowWaitForMovePanel() {
    DefineConnections();
    // Checked before anything is hidden: if this part is missing, the current panel stays up.
    // ShowWaitToStartPanel hides first and so leaves the slot empty in that case.
    if (!waitForMovePanel)
        return;
    // Asked again while it is up (every poll of a slow opponent): keep it, no flicker.
    if (activePanel == waitForMovePanel && waitForMovePanel->IsVisible())
        return;
    HideActivePanel();
    waitForMovePanel->Show();
    activePanel = waitForMovePanel;
}

void BottomPanel::ShowWaitToStartPanel(int turnID, Action onStartGame) {
    DefineConnections();
    HideActivePanel();
    if (!waitToStartPanel)
        return;
    waitToStartPanel->Setup(turnID, std::move(onStartGame));
    waitToStartPanel->Show();
    activePanel = waitToStartPanel;
}

// ---------------------------------------------------------------------------------
// The rest

void BottomPanel::DisableLetter(const std::string& letter) {
    DefineConnections();
    if (letter.empty())
        return;
    // The letter goes to all three keyboards whichever is up, so one that is hidden now has been
    // told before it is next shown.
    if (consonantsKeyboard)
        consonantsKeyboard->DisableLetter(letter);
    if (vowelsKeyboard)
        vowelsKeyboard->DisableLetter(letter);
    if (solvingKeyboard)
        solvingKeyboard->DisableLetter(letter);
}

void BottomPanel::ShowMessage(const MessageData& message) {
    DefineConnections();
    if (messagesPanel)
        messagesPanel->SetupMessage(message);
}

void BottomPanel::HideMessage() {
    DefineConnections();
    if (messagesPanel)
        messagesPanel->HideMessage();
}

void BottomPanel::SetupTime(float seconds, TimerSize size, Action onTimesOut) {
    DefineConnections();
    if (timer)
        timer->SetupTimer(seconds, size, std::move(onTimesOut));
}

void BottomPanel::ShowTimer() {
    DefineConnections();
    if (timer)
        timer->Show();
}

void BottomPanel::StartTimer() {
    DefineConnections();
    // Resumes the countdown; the seconds and the time-out handler come from SetupTime.
    if (timer)
        timer->Resume();
}

void BottomPanel::PauseTimer() {
    DefineConnections();
    if (timer)
        timer->Pause();
}

void BottomPanel::HideTimer() {
    DefineConnections();
    if (timer)
        timer->Hide();
}

void BottomPanel::ActivateHintButton() {
    DefineConnections();
    if (hintButton)
        hintButton->Activate();
}

void BottomPanel::HideHint() {
    DefineConnections();
    if (hintButton)
        hintButton->Hide();
}

void BottomPanel::ChangeColor(FrameColor frameColor) {
    DefineConnections();
    if (messagesPanel)
        messagesPanel->SetColor(frameColor);
}

}  // namespace velmora
