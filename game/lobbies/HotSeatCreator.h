#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/player_state/AvatarsManager.h"
#include "game/player_state/PlayerData.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class Button;
class CanvasGroup;
class HotSeatCreator;
class Image;
class Text;

// An avatar of the hot-seat pool: the picture and the gender it belongs to.
struct HotSeatAvatar {
    PlayerAvatar avatar;
    GENDER gender = GENDER::MALE;
};

// One player spot of the hot-seat creator: an add-player face while empty, an avatar
// with a numbered name (and a remove control) while taken.
//
//   Spot_N          this component, a CanvasGroup
//     AddPlayer     the add-player face (a button)
//     Player        the taken face
//       Avatar      the avatar picture
//       Name        the player's name
//       Remove      frees the spot (a button)
class UI_HotSeatPlayerSpot : public Behaviour {
  public:
    static constexpr float ANIMATION_DURATION = 0.4f;
    static constexpr float NAME_FADE = 0.2f;

    Node* addPlayerRect = nullptr;
    Node* playerRect = nullptr;
    Image* avatarImage = nullptr;
    Text* nameText = nullptr;
    HotSeatCreator* controller = nullptr;
    std::optional<HotSeatAvatar> avatar;
    CanvasGroup* canvasGroup = nullptr;
    bool IsSelected = false;

    void Initialize(HotSeatCreator* owner, bool taken);
    void Show();    // takes the spot (the add-player face)
    void Remove();  // frees it (the remove control)
    void SetName(const std::string& name);
    void ReturnAvatar();

  protected:
    void Awake() override;

  private:
    void DefineConnections();
    void GiveAvatar();
    void Animate(bool taken);

    TweenHandle addTween_, playerTween_, nameTween_;
};

// The hot-seat panel of the multiplayer menu: up to four spots, two taken when it
// opens, each with an avatar drawn from the pool and a numbered name; the confirm
// button starts the game once at least two are taken.
//
//   UI_HotSeatCreator    this component, Canvas, CanvasGroup, raycaster
//     Panel              the card
//       Title, Hint
//       Spots/Spot_1..4
//       ConfirmButton    (interactive when the game can start)
//       GrayButton       (shown instead while it cannot)
//       CloseButton
class HotSeatCreator : public FadingPanel {
  public:
    static constexpr const char* kTemplate = "UI_HotSeatCreator";
    static constexpr int kSpots = 4;

    int activeAvatars = 2;
    std::vector<UI_HotSeatPlayerSpot*> spots;
    const AvatarsManager* avatarsManager = nullptr;  // the shipped catalogue when none
    Node* grayButton = nullptr;
    Button* confirmButton = nullptr;
    std::vector<HotSeatAvatar> avatars;  // the pool: avatars no spot holds

    // Run after the panel closes with its close button (the multiplayer menu brings
    // its mode buttons back).
    std::function<void()> onClosed;

    static void RegisterTemplates();

    void Show();
    void Hide();
    void Close();
    void Play();
    HotSeatAvatar RequestAvatar();
    void ReturnAvatar(const HotSeatAvatar& avatar);

    // The name of the n-th taken spot (from 0): "Player 1", "Player 2", ...
    static std::string PlayerName(int index);
    bool CanStart() const;

  protected:
    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void DefineConnections();
    void Reset();
    void UpdateState();

    AvatarsManager ownAvatars_;
    Subscription spotChanged_;
    bool started_ = false;
};

// Opens the hot-seat creator over `parent` (the multiplayer menu wires its hot-seat
// button to this); Play() leaves for the game room with the players gathered.
HotSeatCreator* OpenHotSeatCreator(Node& parent);

}  // namespace velmora
