#pragma once

#include <string>
#include <vector>

#include "engine/core/Routine.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"
#include "game/player_state/AvatarsManager.h"
#include "game/player_state/PlayerAvatar.h"
#include "game/startup/BackManager.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class CanvasGroup;
class Image;
class ScrollRect;

// One picture in a strip: drawn largest and brightest at the screen's centre. A tap
// (not a drag) brings it to the centre.
class UIAvatar : public Component, public IPointerClickHandler {
  public:
    static constexpr const char* kTemplate = "UI_Avatar";
    static constexpr float kSpacing = 220;

    WeakRef<Image> avatarImage;
    WeakRef<Image> goldFrame;
    PlayerAvatar avatar;
    WeakRef<CanvasGroup> canvasGroup;
    float minAlpha = 0.5f;
    float minScale = 0.7f;
    float maxFromCenterDistance = 180;

    void SetAvatar(const PlayerAvatar& shown);
    // Size and opacity for a horizontal distance from the centre.
    void ApplyDistance(float distance);
    float Scale() const;
    void OnPointerClick(PointerEventData& data) override;

  protected:
    void Awake() override;
};

// One gender's strip of pictures in a horizontal scroll view that snaps to the
// picture nearest the centre once released.
class UIAvatarsList : public Component {
  public:
    static constexpr float kFadeTime = 0.3f;
    static constexpr float kSnapSpeedLimit = 15;

    std::string avatarPrefab = UIAvatar::kTemplate;
    WeakRef<ScrollRect> scrollRect;
    WeakRef<Node> contentTransform;
    WeakRef<CanvasGroup> canvasGroup;
    std::vector<WeakRef<UIAvatar>> uiAvatars;
    bool isPressed = false;
    bool isActive = true;

    void SetAvatars(const std::vector<PlayerAvatar>& avatars);
    void CenterOn(int avatarId);
    void Show();
    void Hide(bool fastHide);
    // The picture drawn largest (the first of equals); none for an empty strip.
    const PlayerAvatar* SelectedAvatar();
    // Distance of the picture nearest the centre from it (0 for an empty strip).
    float NearestDistance() const;
    // Sizes and opacities from where the pictures are now.
    void UpdateAppearance();
    // The strip glides until this picture is at the centre (a press stops it).
    void GlideTo(UIAvatar& avatar);

  protected:
    void Awake() override;
    void Update() override;

  private:
    float CenterX() const;
    float DistanceOf(const UIAvatar& avatar) const;
    TweenHandle fade_;
    WeakRef<UIAvatar> glideTarget_;
};

class UIPickGenderButton : public Component {
  public:
    static constexpr float kSelectTime = 0.3f;

    WeakRef<Image> selectedImage;
    WeakRef<Image> deselectedImage;
    bool isSelected = false;
    float progress = 1;

    void Select();
    void Deselect();

  protected:
    void Awake() override;

  private:
    void Apply(float value);
    TweenHandle tween_;
};

// The avatar picker: a gender switch over two strips; OK keeps the face drawn
// largest in the strip shown. Made from "UI_PickAvatarPanel".
class UIPickAvatarPanel : public FadingPanel, public IBackAction {
  public:
    static constexpr const char* kTemplate = "UI_PickAvatarPanel";

    WeakRef<UIAvatarsList> maleAvatarsList;
    WeakRef<UIAvatarsList> femaleAvatarsList;
    WeakRef<UIPickGenderButton> maleGenderButton;
    WeakRef<UIPickGenderButton> femaleGenderButton;
    AvatarsManager avatarsManager;

    void OnMaleSelectedButtonPressed();
    void OnFemaleSelectedButtonPressed();
    void OnOkButtonPressed();
    void OnBackAction() override;
    bool Ready() const { return ready_; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    Routine Open();
    void BeginClose();
    Routine Close();
    void SelectGender(bool male);
    bool ready_ = false;
    bool closing_ = false;
};

namespace AvatarPicker {
void RegisterTemplates();
UIPickAvatarPanel* OpenAvatarPicker(Node& parent);
}  // namespace AvatarPicker

}  // namespace velmora
