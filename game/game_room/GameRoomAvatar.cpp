/*
 * Builds a player's seat out of a picture, a frame and two texts, and updates them through
 * setters. Build names the child nodes and DefineConnections finds them again by those names, so a
 * renamed child must change in both places. Setters skip a part that is not connected, which lets
 * them run on a seat that lacks some children.
 */
#include "game/game_room/GameRoomAvatar.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"
#include "game/localization/StringFormatter.h"

namespace velmora {
namespace {

// Gives null both when the child is absent and when it has no such component.
template <typename T>
T* ChildComponent(const Node& parent, std::string_view name) {
    Node* n = parent.Find(name);
    return n ? n->GetComponent<T>() : nullptr;
}

}  // namespace

GameRoomAvatar* GameRoomAvatar::Build(Node& parent) {
    Node* seat = parent.AddChild("GameRoom_Avatar");
    seat->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {160, 210});

    Node* picture = seat->AddChild("Avatar");
    picture->rect().SetPlaced({0.5f, 1}, {0, -70}, {124, 124});
    picture->AddComponent<Image>()->raycastTarget = false;

    // Shares the picture's centre and is 16 units larger, which leaves a rim of 8 units on each
    // side.
    Node* frame = seat->AddChild("Frame");
    frame->rect().SetPlaced({0.5f, 1}, {0, -70}, {140, 140});
    frame->AddComponent<Image>()->raycastTarget = false;

    auto addText = [seat](const char* name, float y, float size) {
        Node* n = seat->AddChild(name);
        n->rect().SetPlaced({0.5f, 0}, {0, y}, {160, 30});
        auto* t = n->AddComponent<Text>();
        t->bestFit = true;
        t->fontSize = size;
        t->bold = true;
        t->alignment = TextAnchor::MiddleCenter;
        t->raycastTarget = false;
    };
    addText("Name", 50, 22);
    addText("Money", 16, 24);
    // Added last, so the children already exist when the component looks for them.
    return seat->AddComponent<GameRoomAvatar>();
}

// The check makes repeated calls harmless, so callers need not track whether the template is
// registered.
void GameRoomAvatar::RegisterTemplate() {
    if (!Templates::Has(kTemplateName))
        Templates::Register(std::string(kTemplateName),
                            [](Node& parent) { return Build(parent)->node(); });
}

void GameRoomAvatar::Awake() {
    DefineConnections();
    // Has its own flag because DefineConnections may have run before Awake. A later Awake keeps
    // the suffix already in use.
    if (!woken_) {
        woken_ = true;
        moneySuffix = LanguageController::Instance().MoneySuffix();
    }
}

void GameRoomAvatar::DefineConnections() {
    // The flag is set only once there is a node, so a call made too early can be repeated later.
    if (connected_ || !node())
        return;
    connected_ = true;
    avatar = ChildComponent<Image>(*node(), "Avatar");
    frame = ChildComponent<Image>(*node(), "Frame");
    playerName = ChildComponent<Text>(*node(), "Name");
    playerMoney = ChildComponent<Text>(*node(), "Money");
    // Frames assigned beforehand are kept; the default set fills in only when there are none.
    if (!framesData)
        framesData = std::make_shared<FramesData>(FramesData::Default());
}

// The colour is remembered even without a frame image. A colour that has no picture clears the old
// one and disables the image, so the previous colour's frame does not stay visible.
void GameRoomAvatar::SetFrameColor(FrameColor color) {
    frameColor_ = color;
    if (!frame)
        return;
    auto sprite = framesData ? framesData->Get(color) : std::nullopt;
    frame->picture = sprite.value_or(std::string{});
    frame->SetEnabled(sprite.has_value());
}

void GameRoomAvatar::SetPlayerName(const std::string& name) {
    if (playerName)
        playerName->text = name;
}

void GameRoomAvatar::SetAvatar(const std::string& picture) {
    // Stored apart from the image, so Avatar() can answer even when the picture child is missing.
    avatarPicture_ = picture;
    if (avatar)
        avatar->picture = picture;
}

const std::string& GameRoomAvatar::Avatar() const {
    return avatarPicture_;
}

void GameRoomAvatar::SetPlayerMoney(int amount) {
    if (playerMoney)
        playerMoney->text = StringFormatter::FormatWithThousandSpace(amount, "", moneySuffix);
}

void GameRoomAvatar::ZoomOut(bool immediately) {
    Zoom(minScale, zoomOutTime, immediately);
}

void GameRoomAvatar::ZoomIn(bool immediately) {
    Zoom(maxScale, zoomInTime, immediately);
}

void GameRoomAvatar::Zoom(float to, float seconds, bool immediately) {
    // Stopped even for an immediate change, or a running zoom would go on and overwrite the new
    // scale.
    zoom_.Stop();
    Node* seat = node();
    if (!seat)
        return;
    if (immediately || seconds <= 0) {
        seat->rect().localScale = {to, to, to};
        return;
    }
    // Starts from the current scale, so a zoom interrupted at 0.9 goes on from 0.9 without a jump,
    // though it still takes the full time.
    zoom_ = Tweens::Value(this, seat->rect().localScale.x, to, seconds, [seat](float s) {
                seat->rect().localScale = {s, s, s};
            }).SetEase(Ease::Linear);
}

}  // namespace velmora
