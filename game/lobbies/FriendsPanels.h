#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "game/common/FacebookUser.h"
#include "game/game_room/FramesData.h"
#include "game/game_room/NetworkRoomData.h"
#include "game/game_room/PlayerStates.h"

namespace velmora {

class Image;
class Text;

namespace lobby {

// Shows a count-down's seconds.
class ITimerView {
  public:
    virtual ~ITimerView() = default;
    virtual void SetView(float seconds) = 0;
};

// The count-down of a friends game panel: one step a second, however long a frame
// took; every view below it is told the new time.
class Timer : public Behaviour {
  public:
    static constexpr float UPDATE_INTERVAL = 1.f;

    std::vector<ITimerView*> timersView;
    float time = 0;
    float updateTime = 0;
    bool isRunning = false;

    void Set(float seconds);
    void Run() { isRunning = true; }
    void Pause() { isRunning = false; }

  protected:
    void Start() override;
    void Update() override;

  private:
    void FindViews();
    void Tell();
};

// "01:23:20" from an hour on, "0:59" below. Hours are not wrapped at a day: a friends
// game's turn may last 24 hours and more.
class UI_HoursTimer : public Behaviour, public ITimerView {
  public:
    static std::string Format(float seconds);
    void SetView(float seconds) override;

  protected:
    void Awake() override;

  private:
    Text* text_ = nullptr;
};

}  // namespace lobby

enum class ButtonState { Normal = 0, Selected = 1, Disabled = 2 };

// A button with one picture per state, changed at once or with a short grow and fade.
class UI_StateButton : public Behaviour {
  public:
    struct StateData {
        ButtonState state;
        Node* picture = nullptr;
    };
    std::vector<StateData> statesData;
    float animationDuration = 0.25f;
    ButtonState activeState = ButtonState::Normal;

    void SetState(ButtonState state);
    void ChangeState(ButtonState state);

  protected:
    void Awake() override;

  private:
    Node* PictureOf(ButtonState state) const;
    bool ready_ = false;
};

// A social-network photo in a coloured frame; the default face until the photo comes.
class UI_FacebookAvatar : public Behaviour {
  public:
    FramesData framesData = FramesData::Default();
    Image* avatarImage = nullptr;
    Image* frameImage = nullptr;
    Image* defaultImage = nullptr;
    std::string facebookID;
    FrameColor frameColor = FrameColor::BLUE;

    void Setup(const std::string& id, FrameColor color);
    bool ShowsPhoto() const;

  protected:
    void Awake() override;

  private:
    void ShowPhoto(const std::string& picture);
    Subscription waiting_;
};

// One friend in the game creator: photo, short name and a state button; a press
// selects or deselects, and the panel is disabled while three others are chosen.
class UI_FriendPanel : public Behaviour {
  public:
    static constexpr float PRESS_DELAY = 0.25f;

    UI_FacebookAvatar* avatar = nullptr;
    UI_StateButton* stateButton = nullptr;
    Text* nameText = nullptr;
    Image* backgroundImage = nullptr;
    std::vector<Color> colors{Color{1, 1, 1, 1}, Color{0.88f, 0.84f, 1, 1}};
    FacebookUser user;
    bool isSelected = false;
    bool isDisabled = false;
    double pressed = -1e9;

    void Setup(const FacebookUser& friendUser, int position);
    void OnSelected();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    void OnAmountChanged(int count);
    Subscription amount_;
};

// One running friends game in the lobby: the seats' photos, the turn's count-down and
// a background for the player's turn, an opponent's turn, or a game whose time ran
// out for the player.
class UI_FacebookGamePanel : public Behaviour {
  public:
    static constexpr const char* kTemplate = "UI_FacebookGamePanel";
    static void RegisterTemplates();

    Node* avatarsHolder = nullptr;
    Node* activeBackground = nullptr;
    Node* inactiveBackground = nullptr;
    Node* completedBackground = nullptr;
    lobby::Timer* timer = nullptr;
    std::vector<UI_FacebookAvatar*> avatarsSpawned;
    NetworkGameRoomData data;
    const FrameColor framesColors[4] = {FrameColor::BLUE, FrameColor::GREEN, FrameColor::YELLOW,
                                        FrameColor::VIOLET};
    // The lobby's reaction to a tap on a running game and on a game that is over.
    std::function<void(UI_FacebookGamePanel&)> OnLevelSelected;
    std::function<void(UI_FacebookGamePanel&)> OnTimeOver;

    void Setup(const NetworkGameRoomData& room);
    bool Running() const;
    void OnGameSelected();

  protected:
    void Awake() override;
};

}  // namespace velmora
