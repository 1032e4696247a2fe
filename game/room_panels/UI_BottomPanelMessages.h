#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/game_room/FramesData.h"
#include "game/game_room/GameRoomInterfaces.h"
#include "game/game_room/PlayerInfo.h"

namespace velmora {

class Image;
class Text;

// The message line of the bottom panel: one text and, below it, an optional prize
// line. A new message waits for the old one to fade out, so a burst of messages ends
// on the last one.
class UI_BottomPanelMessages : public Behaviour {
  public:
    static constexpr std::string_view kNodeName = "Messages";
    static constexpr float kFadeSeconds = 0.3f;
    static constexpr float kPrizeOffset = -50;

    static UI_BottomPanelMessages* Build(Node& parent);

    Image* frameImage = nullptr;  // "Frame"
    Text* messageText = nullptr;  // "MessageText"
    Text* prizeText = nullptr;    // "Prize/PrizeText"
    Node* prizeRect = nullptr;    // "Prize"
    // The seats' frame pictures, so the line wears the colour of the player on turn.
    std::vector<FrameData> frames = FramesData::Default().frames;
    bool isMessageVisible = false;
    bool isPrizeVisible = false;
    MessageData currentMessage;

    void SetupMessage(const MessageData& data);
    void HideMessage();
    void SetColor(FrameColor color);

  protected:
    void Awake() override;

  private:
    void DefineConnections();
    void ShowCurrent();
    // Returns the message fade.
    TweenHandle HideNow();
    void FadePrize(float to);

    TweenHandle messageFade_;
    TweenHandle prizeMove_;
    TweenHandle prizeFade_;  // the prize fades with its slide, so it never shows through the line
    bool pendingShow_ = false;
    bool connected_ = false;
};

}  // namespace velmora
