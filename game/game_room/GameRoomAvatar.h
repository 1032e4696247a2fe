#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/game_room/FramesData.h"
#include "game/game_room/PlayerStates.h"

namespace velmora {

class Image;
class Text;

// The seat of one player: picture, coloured frame, name and money. The seat of the
// player on turn is zoomed in, the others out.
//
// The node holds children "Avatar" and "Frame" (images), "Name" and "Money" (texts);
// Build() makes such a node.
class GameRoomAvatar : public Behaviour {
  public:
    static constexpr std::string_view kTemplateName = "Prefabs/GameRoom_Avatar";

    static GameRoomAvatar* Build(Node& parent);
    // The seat template under kTemplateName, unless one is registered already.
    static void RegisterTemplate();

    Image* avatar = nullptr;
    Image* frame = nullptr;
    Text* playerName = nullptr;
    Text* playerMoney = nullptr;
    // Shared by every seat; the default frames when none is given.
    std::shared_ptr<const FramesData> framesData;
    // Fixed when the seat wakes.
    std::string moneySuffix;
    float minScale = 0.8f;
    float maxScale = 1.f;
    float zoomOutTime = 1.f;
    float zoomInTime = 1.f;

    void DefineConnections();

    void SetFrameColor(FrameColor color);
    FrameColor GetFrameColor() const { return frameColor_; }
    void SetPlayerName(const std::string& name);
    void SetAvatar(const std::string& picture);
    void SetPlayerMoney(int amount);
    // The shown picture.
    const std::string& Avatar() const;

    void ZoomOut(bool immediately);
    void ZoomIn(bool immediately);
    bool IsZooming() const { return zoom_.IsActive(); }

  protected:
    void Awake() override;

  private:
    void Zoom(float to, float seconds, bool immediately);

    FrameColor frameColor_ = FrameColor::BLUE;
    std::string avatarPicture_;
    TweenHandle zoom_;
    bool connected_ = false;
    bool woken_ = false;
};

}  // namespace velmora
