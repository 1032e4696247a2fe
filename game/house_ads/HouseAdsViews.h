#pragma once

#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"
#include "game/house_ads/HouseAdsTypes.h"

namespace velmora {
class Image;
class Text;
}  // namespace velmora

namespace velmora::QuilloryAdsManager {

// A label of the house-ad screens: one frame after it starts it shows the string-table
// entry `sectionName` in the game's language (empty when there is none).
class GetHomeAdsTranslatedText : public Component {
  public:
    std::string sectionName;

  protected:
    void Start() override;
};

// A banner in a menu: shows the placement's stored ad, or removes its element so no
// empty space is left.
class HouseAdsBannerPlacement : public Component {
  public:
    Placement placement = Placement::MAIN_MENU_BANNER;

  protected:
    void Start() override;
};

// The full-screen ad of the first main-menu visit of a run (the flag is shared by
// every instance for the run, also when there was no ad to show).
class HouseAdsPlacementInter : public Component {
  public:
    Placement placement = Placement::FULL_SCREEN_START;
    AdType adType = AdType::InterstitialPortrait;
    static inline bool _hasBeenShown = false;

  protected:
    void Start() override;
};

class BannerHouseAd : public Component,
                      public IPointerDownHandler,
                      public IPointerUpHandler,
                      public IPointerExitHandler {
  public:
    void Initialize(const HouseAdDTO& ad);

    std::string adURL, adName;
    AdType adType = AdType::Banner;
    int placementId = 0;
    double analyticsStartTime = 0;
    bool isPressed = false;

    void OnPointerDown(PointerEventData& data) override;
    void OnPointerUp(PointerEventData& data) override;
    void OnPointerExit(PointerEventData& data) override;

  private:
    void SetScale(float scale);
    void Click();
};

// The image interstitial: framing pictures, the ad picture, a close button and a
// call-to-action button, with its appear and disappear animations (game time).
class InterstitialHouseAd : public Component {
  public:
    void Initialize(const HouseAdDTO& ad);

    std::string adURL, adName, adButtonText;
    Color adButtonColor;
    AdType adType = AdType::InterstitialPortrait;
    int placementId = 0;
    double analyticsStartTime = 0;
    bool isPressed = false;
    bool adHasBeenClicked = false;
    float finalScale = 1;

    // Raised once, when the interstitial goes (closed, or its scene went).
    Event<> onClosed;

    void OnAdButtonDown();
    void OnAdButtonUp(bool inside);
    void OnAdButtonExit();
    void OnCloseButton();

  protected:
    void Awake() override;
    void OnDestroy() override;

  private:
    void SetAppear(float v);
    void SetButton(float v);
    void Disappear();
    void OnFocus(bool focused);

    CanvasGroup* group_ = nullptr;
    Node* adImage_ = nullptr;
    Node* button_ = nullptr;
    Image* buttonImage_ = nullptr;
    Text* buttonText_ = nullptr;
    bool closing_ = false;
};

// The screen parts, for the scenes that carry them (main menu, options, between levels).
namespace HouseAdsViews {
inline constexpr const char* kBannerTemplate = "UI_HouseAdBanner";
inline constexpr const char* kInterstitialTemplate = "UI_HouseAdInterstitial";
// Registers the two templates (once).
void RegisterTemplates();
// A banner of `placement` at the parent's point `anchor`, `position` from it.
Node* CreateBanner(Node& parent, Placement placement, Vec2 anchor = {0.5f, 0},
                   Vec2 position = {0, 120});
// The start interstitial over everything (it removes itself when it has nothing to show).
Node* CreateStartInterstitial(Node& parent);
// An interstitial showing `ad` at `placement`, without a placement component.
InterstitialHouseAd* ShowInterstitial(Node& parent, HouseAdDTO ad, Placement placement);
// The picture name a stored ad's file is drawn by ("file://…/sprite.png?stamp").
std::string AdPicture(const HouseAdDTO& ad);
}  // namespace HouseAdsViews

}  // namespace velmora::QuilloryAdsManager
