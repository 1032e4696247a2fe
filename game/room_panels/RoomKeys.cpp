/*
 * Turns keyboard events into pointer presses on the room's own controls, and plays a wheel flick
 * over several frames. OnKey receives each event, picks a target by which panel is up, and TapNode
 * presses it. A space bar only records a wish for a flick; Update waits for the wheel to take
 * input, puts the pointer down, and StepFlick moves and releases it on later frames. While that
 * drag runs, further keys are dropped, because both would use the same pointer.
 */
#include "game/room_panels/RoomKeys.h"

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "game/board/ConsonantsKeyboard.h"
#include "game/board/SolvingKeyboard.h"
#include "game/board/VowelsKeyboard.h"
#include "game/localization/LanguageController.h"
#include "game/localization/TextCase.h"
#include "game/room_panels/BottomPanel.h"
#include "game/room_panels/HintButton.h"
#include "game/room_panels/InputButtons.h"
#include "game/room_panels/UI_WaitPanels.h"
#include "game/wheel/UIWheel.h"

namespace velmora {
namespace {

constexpr float kFlickWaitSeconds = 3;
constexpr std::size_t kSpin = 0, kVowel = 1, kSolve = 2, kHint = 3;

// A keyboard still sliding does not count as up, since its keys are pressed at their position on
// screen and that is still changing.
template <typename K>
bool Up(const K* keyboard) {
    return keyboard && keyboard->IsVisible() && !keyboard->IsSliding();
}

// Gives null when no key carries the letter, which TapNode turns into "not used".
template <typename Keys>
const Node* KeyFor(const Keys& keys, const std::string& upper) {
    for (auto* key : keys)
        if (key && key->character == upper)
            return key->node();
    return nullptr;
}

// Empty parts are kept so that positions hold: "a||b" gives three parts, and an empty line gives
// one empty part.
std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> parts;
    std::string part;
    for (char c : line) {
        if (c == '|') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

}  // namespace

std::vector<std::string> RoomKeys::KeyNames() {
    return KeyNames(LanguageController::Instance().GetString("gameroom_keys"));
}

std::vector<std::string> RoomKeys::KeyNames(const std::string& line) {
    std::vector<std::string> names = Split(line);
    const std::vector<std::string> fallback = {"Space", "V", "S", "H"};
    // Cuts extra names and pads missing ones with empty strings, which the loop then fills.
    // "Space||S" becomes Space, V, S, H.
    names.resize(fallback.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i].empty())
            names[i] = fallback[i];
    return names;
}

void RoomKeys::OnEnable() {
    if (EventSystem* es = EventSystem::Current())
        keys_ = es->onKey.Subscribe([this](const KeyInput& key) { OnKey(key); });
}

void RoomKeys::OnDisable() {
    keys_.Reset();
    flickWanted_ = false;
    flickStep_ = -1;
}

// True means that a press was sent, not that the control reacted: a button that is switched off,
// or covered by something else, still gives true.
bool RoomKeys::TapNode(const Node* node) {
    EventSystem* es = EventSystem::Current();
    if (!es || !node || !node->activeInHierarchy())
        return false;
    const Vec2 at = node->WorldCenter();
    es->PointerDown(at, true);
    es->PointerUp(at, true);
    return true;
}

// Also vouches for the panel and its buttons being non-null, which OnText relies on before it
// dereferences them.
bool RoomKeys::InputButtonsUp() const {
    BottomPanel* p = panel.Get();
    return p && p->bottomPanel && p->bottomPanel->IsVisible();
}

void RoomKeys::OnKey(const KeyInput& key) {
    if (flickStep_ >= 0)
        return;  // the hand is on the wheel
    BottomPanel* p = panel.Get();
    if (!p)
        return;
    bool used = false;
    switch (key.kind) {
        case KeyInput::Kind::Text:
            used = OnText(key.text);
            break;
        case KeyInput::Kind::Submit:
            // Keyboards come before the ready button, and the first one that is up takes the key.
            if (Up(p->solvingKeyboard))
                used = TapNode(p->solvingKeyboard->node()->Find("OkButton"));
            else if (Up(p->vowelsKeyboard))
                used = TapNode(p->vowelsKeyboard->node()->Find("OkButton"));
            else if (p->waitToStartPanel && p->waitToStartPanel->IsVisible())
                used = TapNode(p->waitToStartPanel->node()->Find("ReadyButton"));
            break;
        case KeyInput::Kind::Backspace:
            if (Up(p->solvingKeyboard) && p->solvingKeyboard->backspace)
                used = TapNode(p->solvingKeyboard->backspace->node());
            break;
    }
    if (used)
        ShowLabels();
}

bool RoomKeys::OnText(const std::string& text) {
    BottomPanel* p = panel.Get();
    const std::string& language = LanguageController::Instance().Language();
    const std::string upper = ToUpper(text, language);
    if (text == " ") {
        if (InputButtonsUp() && TapNode(p->bottomPanel->_spinButton->node())) {
            // The press may land on a button that does not react and so brings no wheel, which is
            // why the wish gets a time limit.
            flickWanted_ = true;
            flickWait_ = kFlickWaitSeconds;
            return true;
        }
        UIWheel* wheel = UIWheel::GetWheel();
        if (wheel && wheel->IsInputEnable()) {
            flickWanted_ = true;
            flickWait_ = kFlickWaitSeconds;
            return true;
        }
        return false;
    }
    // Letters go before the shortcuts, so with a keyboard up an S types that letter instead of
    // pressing solve.
    if (PressLetter(upper))
        return true;
    if (!InputButtonsUp())
        return false;
    const std::vector<std::string> names = KeyNames();
    // Both sides are put in upper case by the same language's rules, so a typed "s" matches the
    // name "S".
    auto is = [&](std::size_t i) { return ToUpper(names[i], language) == upper; };
    InputButtons* buttons = p->bottomPanel;
    if (is(kVowel))
        return TapNode(buttons->_vowelButton->node());
    if (is(kSolve))
        return TapNode(buttons->_solveButton->node());
    if (is(kHint) && p->hintButton)
        return TapNode(p->hintButton->node());
    return false;
}

// Only the first keyboard that is up is asked; a letter it lacks is not passed on to the next.
bool RoomKeys::PressLetter(const std::string& upper) {
    BottomPanel* p = panel.Get();
    if (Up(p->solvingKeyboard))
        return TapNode(KeyFor(p->solvingKeyboard->letterPanels, upper));
    if (Up(p->vowelsKeyboard))
        return TapNode(KeyFor(p->vowelsKeyboard->letterPanels, upper));
    if (Up(p->consonantsKeyboard))
        return TapNode(KeyFor(p->consonantsKeyboard->letterPanels, upper));
    return false;
}

bool RoomKeys::CloseTopmost() {
    BottomPanel* p = panel.Get();
    if (!p)
        return false;
    Node* cancel = nullptr;
    if (Up(p->solvingKeyboard))
        cancel = p->solvingKeyboard->node()->Find("CancelButton");
    else if (Up(p->vowelsKeyboard))
        cancel = p->vowelsKeyboard->node()->Find("CancelButton");
    // With neither keyboard up cancel is still null, and TapNode answers false.
    return TapNode(cancel);
}

void RoomKeys::ShowLabels() {
    if (labelsShown_)
        return;
    BottomPanel* p = panel.Get();
    if (!p || !p->bottomPanel)
        return;
    // Set only after the panel is known to be there, so an earlier attempt without it is made
    // again at the next used key.
    labelsShown_ = true;
    const std::vector<std::string> names = KeyNames();
    InputButtons* b = p->bottomPanel;
    const std::pair<Button*, std::size_t> buttons[] = {
        {b->_spinButton, kSpin}, {b->_vowelButton, kVowel}, {b->_solveButton, kSolve}};
    auto label = [&](Node* on, const std::string& name, Vec2 size) {
        if (!on || on->Find(kLabelNode))
            return;
        Node* n = on->AddChild(std::string(kLabelNode));
        // Anchor and pivot are both the top right corner, so the negative offset moves the label
        // inwards.
        n->rect().anchorMin = n->rect().anchorMax = {1, 1};
        n->rect().pivot = {1, 1};
        n->rect().anchoredPosition = {-10, -6};
        n->rect().sizeDelta = size;
        auto* text = n->AddComponent<Text>();
        text->text = name;
        text->fontSize = kLabelFontSize;
        text->alignment = TextAnchor::UpperRight;
        text->color = Color{1, 1, 1, 0.8f};
        text->raycastTarget = false;
    };
    for (const auto& [button, index] : buttons)
        if (button)
            label(button->node(), names[index], {kButtonLabelWidth, 22});
    if (p->hintButton)
        label(p->hintButton->node(), names[kHint], {kHintLabelWidth, 22});
}

void RoomKeys::Update() {
    if (flickStep_ >= 0) {
        StepFlick();
        return;
    }
    if (!flickWanted_)
        return;
    UIWheel* wheel = UIWheel::GetWheel();
    if (!wheel || !wheel->IsInputEnable()) {
        // The wheel is still on its way in; a space bar that brought no wheel is
        // forgotten after a while.
        flickWait_ -= Time::deltaTime();
        // No wheel at all ends the wish at once; a wheel that does not take input yet has until
        // flickWait_ runs out.
        if (!wheel || flickWait_ <= 0)
            flickWanted_ = false;
        return;
    }
    flickWanted_ = false;
    Node* content = wheel->node()->Find("WheelBody/Content");
    const Vec2 centre = content ? content->WorldCenter() : wheel->node()->WorldCenter();
    // A finger drawn across the upper half of the wheel, right to left: its length and
    // speed decide the spin, as they do for a finger.
    const float length = Random::Range(300.f, 440.f);
    flickFrames_ = Random::Range(4, 9);
    // A length of 400 starts 200 right of the centre and ends 200 left of it, both 140 above.
    // Fewer frames over the same length make a faster drag.
    flickFrom_ = {centre.x + length / 2, centre.y + 140};
    flickTo_ = {centre.x - length / 2, centre.y + 140};
    flickStep_ = 0;
    if (EventSystem* es = EventSystem::Current())
        es->PointerDown(flickFrom_, true);
}

void RoomKeys::StepFlick() {
    EventSystem* es = EventSystem::Current();
    if (!es) {
        flickStep_ = -1;
        return;
    }
    ++flickStep_;
    // With flickFrames_ at 5, five updates move the pointer by a fifth of the way each, the last
    // one landing exactly on flickTo_, and the sixth releases it there.
    if (flickStep_ <= flickFrames_) {
        es->PointerMove(Lerp(flickFrom_, flickTo_,
                             static_cast<float>(flickStep_) / static_cast<float>(flickFrames_)),
                        true);
        return;
    }
    es->PointerUp(flickTo_, true);
    flickStep_ = -1;
}

}  // namespace velmora
