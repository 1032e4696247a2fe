/*
 * Builds the banner and the full-screen interstitial as UI templates and runs them once they are
 * on screen. A placement component asks HouseAdsManager for its stored ad in Start and passes it
 * to the view on the same node through Initialize; ShowInterstitial is handed an ad and skips that
 * step. From then on pointer events open the ad's address and send analytics, timed from
 * analyticsStartTime, which Initialize sets. The interstitial's Awake has to cache its nodes
 * before Initialize uses them, and once closing_ is set, further clicks, closes and focus changes
 * are ignored until the fade ends and the node is destroyed.
 */
#include "game/house_ads/HouseAdsViews.h"

#include <algorithm>
#include <filesystem>
#include <functional>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/formats/Png.h"
#include "engine/io/Files.h"
#include "engine/platform/Application.h"
#include "engine/platform/OpenUrl.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "game/house_ads/HouseAdsAnalytics.h"
#include "game/house_ads/HouseAdsCachingSpritesManager.h"
#include "game/house_ads/HouseAdsManager.h"
#include "game/localization/LanguageController.h"

namespace velmora::QuilloryAdsManager {
namespace {

using Analytics = HouseAdsAnalytics;
using Ev = HouseAdsAnalyticsEvent;

// Scales while a part is held down; the banner's 680 wide frame shrinks to about 639.
constexpr float kBannerPressScale = 0.94f;
constexpr float kButtonPressScale = 0.88f;
// The room the interstitial's picture has between header and button.
constexpr float kAdPanelHeight = 860;

// Press, leave and release of a part, handed to its owner.
class PressRelay : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerExitHandler {
  public:
    // Callbacks are optional, and an event without one is dropped. InterstitialHouseAd::Awake
    // fills all three.
    std::function<void()> down, exit;
    std::function<void(bool)> up;
    void OnPointerDown(PointerEventData&) override {
        if (down)
            down();
    }
    // `true` is passed wherever the release happens. A release after leaving the part is told
    // apart by the owner, whose exit handler has already cleared isPressed.
    void OnPointerUp(PointerEventData&) override {
        if (up)
            up(true);
    }
    void OnPointerExit(PointerEventData&) override {
        if (exit)
            exit();
    }
};

// The local file of a stored ad: "file:///…/uncompressed/sprite.png".
std::filesystem::path AdFile(const HouseAdDTO& ad) {
    std::string dir = ad.path.starts_with("file://") ? ad.path.substr(7) : ad.path;
    return std::filesystem::path(dir) / "sprite.png";
}

// Empty when the file can't be read or CheckPng refuses it, in which case the interstitial keeps
// the template's size.
std::optional<PngInfo> AdPictureSize(const HouseAdDTO& ad) {
    auto bytes = Files::ReadAll(AdFile(ad));
    return bytes ? CheckPng(*bytes, nullptr, kMaxAdPictureSide) : std::nullopt;
}

Text* AddText(Node& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
              float fontSize) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced(anchor, position, size);
    auto* text = n->AddComponent<Text>();
    text->fontSize = fontSize;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    // Labels take no raycasts, so the text on the ad button does not stand between the pointer and
    // the button image that carries the PressRelay.
    text->raycastTarget = false;
    return text;
}

Image* AddImage(Node& parent, const char* name, Vec2 anchor, Vec2 position, Vec2 size,
                std::string picture) {
    Node* n = parent.AddChild(name);
    n->rect().SetPlaced(anchor, position, size);
    auto* image = n->AddComponent<Image>();
    image->picture = std::move(picture);
    return image;
}

Node* BuildBanner(Node& parent) {
    Node* n = parent.AddChild(HouseAdsViews::kBannerTemplate);
    n->rect().SetPlaced({0.5f, 0}, {0, 120}, {680, 190});
    Image* image = AddImage(*n, "BannerImage", {0.5f, 0.5f}, {0, -8}, {640, 160}, "");
    image->preserveAspect = true;
    // There is no picture yet, so the image stays invisible until BannerHouseAd::Initialize gives
    // it one and turns it white.
    image->color = Color::Clear();
    Image* frame = AddImage(*n, "Frame", {0.5f, 0.5f}, {0, 0}, {680, 190}, "HouseAds/banner_frame");
    frame->raycastTarget = false;
    Text* label = AddText(*n, "Label", {0.5f, 1}, {0, -14}, {300, 24}, 16);
    label->color = Color::FromHex("#ffe7b8");
    label->node()->AddComponent<GetHomeAdsTranslatedText>()->sectionName = "houseads_banner_label";
    return n;
}

Node* BuildInterstitial(Node& parent) {
    Node* n = parent.AddChild(HouseAdsViews::kInterstitialTemplate);
    n->rect().SetStretch();
    auto* canvas = n->AddComponent<Canvas>();
    // The canvas sorts by its own order instead of its parent's, which puts the ad above canvases
    // with an order below 500.
    canvas->overrideSorting = true;
    canvas->sortingOrder = 500;
    n->AddComponent<GraphicRaycaster>();
    // InterstitialHouseAd fades the whole screen through this group and turns off its interaction
    // while closing.
    n->AddComponent<CanvasGroup>();
    auto* dim = n->AddComponent<Image>();
    dim->color = Color::FromHex("#140a2ef0");

    AddImage(*n, "AdImage", {0.5f, 0.5f}, {0, 10}, {600, 860}, "")->raycastTarget = false;
    Image* header = AddImage(*n, "Header", {0.5f, 1}, {0, -80}, {640, 120},
                             std::string(HouseAdsCachingSpritesManager::kDefaultFolder) +
                                 "interstitial_portrait_image_header");
    header->raycastTarget = false;
    Text* label = AddText(*header->node(), "HeaderText", {0.5f, 0.5f}, {0, 4}, {520, 56}, 32);
    label->node()->AddComponent<GetHomeAdsTranslatedText>()->sectionName = "houseads_header";

    Image* close = AddImage(*n, "CloseButtonImage", {1, 1}, {-56, -200}, {88, 88},
                            std::string(HouseAdsCachingSpritesManager::kDefaultFolder) +
                                "interstitial_portrait_image_close_button");
    close->node()->AddComponent<Button>();

    Image* button = AddImage(*n, "AdButtonImage", {0.5f, 0}, {0, 130}, {440, 120},
                             std::string(HouseAdsCachingSpritesManager::kDefaultFolder) +
                                 "interstitial_portrait_image_ad_button");
    // The ad button gets a relay instead of a Button because its owner needs press and leave as
    // well as release, to shrink and restore it.
    button->node()->AddComponent<PressRelay>();
    AddText(*button->node(), "AdButtonText", {0.5f, 0.5f}, {0, 4}, {400, 70}, 38);
    // Added last, since its Awake looks up the group, the child nodes and the relay created above
    // by name or type.
    n->AddComponent<InterstitialHouseAd>();
    return n;
}

}  // namespace

// ---------------------------------------------------------------------------------

void GetHomeAdsTranslatedText::Start() {
    // `self` is a parameter and not a capture: parameters are copied into the coroutine's frame,
    // while captures live in the temporary lambda, which is gone when the routine resumes after
    // the wait.
    StartRoutine([](GetHomeAdsTranslatedText* self) -> Routine {
        co_await WaitFrame{};
        if (auto* text = self->node()->GetComponent<Text>()) {
            text->text = self->sectionName.empty()
                             ? std::string()
                             : LanguageController::Instance().GetStringWithNewLinesAndSpaces(
                                   self->sectionName);
        }
    }(this));
}

// ---------------------------------------------------------------------------------

void HouseAdsBannerPlacement::Start() {
    // Existing() can return null when there is no manager, which is treated like having no ad.
    HouseAdsManager* ads = HouseAdsManager::Existing();
    std::optional<HouseAdDTO> ad = ads ? ads->AskForPlacementAd(placement) : std::nullopt;
    if (!ad) {
        Destroy(node());
        return;
    }
    if (ad->adType != AdType::Banner)
        return;
    // The analytics events of the view carry this id, so it is set to the placement that asked.
    ad->placementId = static_cast<int>(placement);
    node()->AddComponent<BannerHouseAd>()->Initialize(*ad);
}

void HouseAdsPlacementInter::Start() {
    // The flag is static, so a second instance in the same run removes itself without asking the
    // manager for an ad.
    if (_hasBeenShown) {
        Destroy(node());
        return;
    }
    _hasBeenShown = true;
    HouseAdsManager* ads = HouseAdsManager::Existing();
    std::optional<HouseAdDTO> ad = ads ? ads->AskForPlacementAd(placement) : std::nullopt;
    auto* view = node()->GetComponent<InterstitialHouseAd>();
    // An ad of another type counts as none here. Destroying the node also runs the view's
    // OnDestroy, so onClosed is raised even though nothing was shown.
    if (!ad || ad->adType != adType || !view) {
        Destroy(node());
        return;
    }
    ad->placementId = static_cast<int>(placement);
    view->Initialize(*ad);
}

// ---------------------------------------------------------------------------------

void BannerHouseAd::Initialize(const HouseAdDTO& ad) {
    adURL = ad.adURL;
    adName = ad.adName;
    adType = ad.adType;
    placementId = ad.placementId;
    if (Node* n = node()->Find("BannerImage"))
        if (auto* image = n->GetComponent<Image>()) {
            image->picture = HouseAdsViews::AdPicture(ad);
            image->color = Color::White();
        }
    // Start of the click timing. It is not reset by a click, so a banner set up at 10 s and
    // clicked at 14 s and 20 s reports 4 and then 10.
    analyticsStartTime = Time::realtimeSinceStartup();
    Analytics::SendEvent(placementId, adName, Ev::View, 1);
}

// Scales the two children and not the node itself, so the label keeps its size during a press.
void BannerHouseAd::SetScale(float scale) {
    for (const char* name : {"BannerImage", "Frame"})
        if (Node* n = node()->Find(name))
            n->rect().localScale = {scale, scale, 1};
}

void BannerHouseAd::OnPointerDown(PointerEventData&) {
    isPressed = true;
    SetScale(kBannerPressScale);
}

// Leaving the banner cancels the press: with isPressed cleared, the release that follows opens
// nothing.
void BannerHouseAd::OnPointerExit(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    SetScale(1);
}

void BannerHouseAd::OnPointerUp(PointerEventData&) {
    if (!isPressed)
        return;
    isPressed = false;
    Click();
    SetScale(1);
}

// An ad without an address does nothing when clicked and sends no click events.
void BannerHouseAd::Click() {
    if (adURL.empty())
        return;
    UrlOpener::Open(adURL);
    Analytics::SendEvent(placementId, adName, Ev::Click, 1);
    Analytics::SendEvent(placementId, adName, Ev::TimeToClick,
                         Time::realtimeSinceStartup() - analyticsStartTime);
}

// ---------------------------------------------------------------------------------

void InterstitialHouseAd::Awake() {
    // These lookups may fail and leave null; the methods using them test for that and skip the
    // missing part.
    group_ = node()->GetComponent<CanvasGroup>();
    adImage_ = node()->Find("AdImage");
    button_ = node()->Find("AdButtonImage");
    if (button_) {
        buttonImage_ = button_->GetComponent<Image>();
        if (Node* t = button_->Find("AdButtonText"))
            buttonText_ = t->GetComponent<Text>();
        if (auto* relay = button_->GetComponent<PressRelay>()) {
            relay->down = Bind(this, &InterstitialHouseAd::OnAdButtonDown);
            relay->exit = Bind(this, &InterstitialHouseAd::OnAdButtonExit);
            relay->up = Bind(this, &InterstitialHouseAd::OnAdButtonUp);
        }
    }
    if (Node* close = node()->Find("CloseButtonImage"))
        if (auto* b = close->GetComponent<Button>())
            Listen(b->onClick, [this] { OnCloseButton(); });
    Listen(Application::onFocus(), [this](bool focused) { OnFocus(focused); });
    // Nothing shows until an ad is handed over.
    SetAppear(0);
    // At 0 the button has no alpha and no size.
    SetButton(0);
}

void InterstitialHouseAd::Initialize(const HouseAdDTO& ad) {
    adURL = ad.adURL;
    adName = ad.adName;
    adButtonText = ad.adButtonText;
    adButtonColor = ad.adButtonColor;
    adType = ad.adType;
    placementId = ad.placementId;

    const bool landscape = adType == AdType::InterstitialLandscape;
    auto* sprites = HouseAdsCachingSpritesManager::Instance();
    // Chooses the portrait or landscape picture for one framing part and resizes the part to it.
    // Without a sprite manager the part keeps the default picture from the template.
    auto frame = [&](const char* name, FileNameCachedSprite portrait, FileNameCachedSprite wide) {
        Node* n = node()->Find(name);
        Image* image = n ? n->GetComponent<Image>() : nullptr;
        if (!image || !sprites)
            return;
        sprites->GetCachedSprite(landscape ? wide : portrait, [image](const std::string& picture) {
            image->picture = picture;
            image->SetNativeSize();
        });
    };
    frame("Header", FileNameCachedSprite::interstitial_portrait_image_header,
          FileNameCachedSprite::interstitial_landscape_image_header);
    frame("CloseButtonImage", FileNameCachedSprite::interstitial_portrait_image_close_button,
          FileNameCachedSprite::interstitial_landscape_image_close_button);
    // Keeps the close button tied to the top right corner whichever picture was chosen; the ad
    // button is tied to the bottom middle in the same way below.
    if (Node* close = node()->Find("CloseButtonImage"))
        close->rect().anchorMin = close->rect().anchorMax = {1, 1};
    frame("AdButtonImage", FileNameCachedSprite::interstitial_portrait_image_ad_button,
          FileNameCachedSprite::interstitial_landscape_image_ad_button);
    if (buttonImage_) {
        // The button picture is drawn light, so the ad's colour tints it as it is.
        buttonImage_->color = ParseHtmlColor(ToHtmlRgb(adButtonColor)).value_or(Color::White());
        buttonImage_->node()->rect().anchorMin = buttonImage_->node()->rect().anchorMax = {0.5f, 0};
    }
    if (buttonText_)
        buttonText_->text = adButtonText;

    // Has to follow the tint above, which sets the button's alpha to 1; without this the button
    // would be visible before its own animation starts.
    SetAppear(0);
    SetButton(0);
    if (adImage_) {
        if (auto* image = adImage_->GetComponent<Image>())
            image->picture = HouseAdsViews::AdPicture(ad);
        if (auto size = AdPictureSize(ad)) {
            // The picture is laid out at its pixel size and then scaled down to fit the panel's
            // height: 1720 pixels give 860 / 1720 = 0.5, while 800 pixels stay at 1. SetAppear
            // reads finalScale on each call, so the tween below picks up the new value.
            adImage_->rect().sizeDelta = {static_cast<float>(size->width),
                                          static_cast<float>(size->height)};
            finalScale = kAdPanelHeight < size->height ? kAdPanelHeight / size->height : 1.f;
        }
    }
    Analytics::SendEvent(placementId, adName, Ev::View, 1);
    analyticsStartTime = Time::realtimeSinceStartup();
    // The screen fades and grows for 0.4 s, and the button starts its 0.5 s only when that has
    // completed, so the full entrance takes 0.9 s of tween time.
    Tweens::Value(this, 0.f, 1.f, 0.4f, Bind(this, &InterstitialHouseAd::SetAppear))
        .SetEase(Ease::OutBack)
        .OnComplete(Bind(this, [this] {
            Tweens::Value(this, 0.f, 1.f, 0.5f, Bind(this, &InterstitialHouseAd::SetButton))
                .SetEase(Ease::OutBack);
        }));
}

// `v` runs from 0 to 1, but OutBack overshoots 1 on the way. Alpha is clamped for that reason,
// while the scale follows the raw value to give the bounce. The picture grows from 0.4 to 1 times
// finalScale: at finalScale 0.5 that is 0.2 to 0.5.
void InterstitialHouseAd::SetAppear(float v) {
    if (group_)
        group_->alpha = std::clamp(v, 0.f, 1.f);
    if (adImage_) {
        const float s = (0.4f + 0.6f * v) * finalScale;
        adImage_->rect().localScale = {s, s, 1};
    }
}

void InterstitialHouseAd::SetButton(float v) {
    if (buttonImage_)
        ImageExtension::SetAlpha(*buttonImage_, std::clamp(v, 0.f, 1.f));
    if (buttonText_)
        ImageExtension::SetAlpha(*buttonText_, std::clamp(v, 0.f, 1.f));
    // Unclamped like the picture's scale, so the button swells past full size before it settles.
    if (button_)
        button_->rect().localScale = {v, v, 1};
}

void InterstitialHouseAd::OnAdButtonDown() {
    isPressed = true;
    if (button_)
        button_->rect().localScale = {kButtonPressScale, kButtonPressScale, 1};
}

// Cancels the press, so OnAdButtonUp returns early for a release outside the button.
void InterstitialHouseAd::OnAdButtonExit() {
    if (!isPressed)
        return;
    isPressed = false;
    if (button_)
        button_->rect().localScale = {1, 1, 1};
}

void InterstitialHouseAd::OnAdButtonUp(bool) {
    if (!isPressed)
        return;
    isPressed = false;
    // The size is restored before the address test, so the button recovers even when there is
    // nothing to open or the ad is already closing.
    if (button_)
        button_->rect().localScale = {1, 1, 1};
    if (adURL.empty() || closing_)
        return;
    UrlOpener::Open(adURL);
    adHasBeenClicked = true;
    // Read once, so that the reported time to click ends exactly where the next measurement
    // begins.
    const double now = Time::realtimeSinceStartup();
    Analytics::SendEvent(placementId, adName, Ev::Click, 1);
    Analytics::SendEvent(placementId, adName, Ev::TimeToClick, now - analyticsStartTime);
    // The clock restarts at the click: shown at 100 s, clicked at 103 s and back in the game at
    // 120 s reports 3 to the click and 17 outside. If the player closes the ad instead,
    // TimeToClose also counts from the last click.
    analyticsStartTime = now;
}

void InterstitialHouseAd::OnCloseButton() {
    // A second tap during the fade would otherwise send the close events twice.
    if (closing_)
        return;
    Analytics::SendEvent(placementId, adName, Ev::Close, 1);
    Analytics::SendEvent(placementId, adName, Ev::TimeToClose,
                         Time::realtimeSinceStartup() - analyticsStartTime);
    Disappear();
}

// Coming back to the game after a click ends the ad without a Close event. Losing focus, or
// regaining it before any click, changes nothing.
void InterstitialHouseAd::OnFocus(bool focused) {
    if (!focused || !adHasBeenClicked || closing_)
        return;
    Analytics::SendEvent(placementId, adName, Ev::TimeOutsideAppAfterClick,
                         Time::realtimeSinceStartup() - analyticsStartTime);
    Disappear();
}

void InterstitialHouseAd::Disappear() {
    // Set before anything else, since the other handlers test it to keep the ad from being closed
    // or clicked again during the fade.
    closing_ = true;
    if (group_)
        group_->interactable = false;
    // Stops a running entrance, which would go on writing the same alpha and scales and could
    // start the button's animation on completion. It has to come before the closing tween, which
    // runs for this same node.
    Tweens::StopAll(node());
    // The fade starts from 1 even when the entrance was cut short, so a half-shown ad jumps to
    // full before it goes.
    Tweens::Value(this, 1.f, 0.f, 0.1f,
                  Bind(this,
                       [this](float v) {
                           SetAppear(v);
                           SetButton(v);
                       }))
        .SetEase(Ease::Linear)
        .OnComplete(Bind(this, [this] { Destroy(node()); }));
}

// The one place that raises onClosed, which covers the end of the fade, the removal of the scene
// and HouseAdsPlacementInter finding nothing to show.
void InterstitialHouseAd::OnDestroy() {
    onClosed.Invoke();
}

// ---------------------------------------------------------------------------------

namespace HouseAdsViews {

// The Has() tests make repeated calls harmless, so each creator below calls this first and scenes
// need no set-up of their own.
void RegisterTemplates() {
    if (!Templates::Has(kBannerTemplate))
        Templates::Register(kBannerTemplate, BuildBanner);
    if (!Templates::Has(kInterstitialTemplate))
        Templates::Register(kInterstitialTemplate, BuildInterstitial);
}

Node* CreateBanner(Node& parent, Placement placement, Vec2 anchor, Vec2 position) {
    RegisterTemplates();
    Node* n = Templates::Create(kBannerTemplate, parent);
    if (!n)
        return nullptr;
    // Replaces the template's own anchor and position; its size stays.
    n->rect().anchorMin = n->rect().anchorMax = anchor;
    n->rect().anchoredPosition = position;
    // HouseAdsBannerPlacement::Start reads the placement, so it has to be set before Start runs.
    n->AddComponent<HouseAdsBannerPlacement>()->placement = placement;
    return n;
}

Node* CreateStartInterstitial(Node& parent) {
    RegisterTemplates();
    Node* n = Templates::Create(kInterstitialTemplate, parent);
    // The component's defaults already name the start placement and the portrait type. The
    // returned node may be short-lived, because Start destroys it when the ad was shown before or
    // there is none.
    if (n)
        n->AddComponent<HouseAdsPlacementInter>();
    return n;
}

// Ignores the once-per-run flag of HouseAdsPlacementInter and does not test the ad's type. `ad` is
// taken by value, so setting its placement leaves the caller's copy alone. The returned view goes
// with its node when the ad closes; onClosed tells the caller when.
InterstitialHouseAd* ShowInterstitial(Node& parent, HouseAdDTO ad, Placement placement) {
    RegisterTemplates();
    Node* n = Templates::Create(kInterstitialTemplate, parent);
    auto* view = n ? n->GetComponent<InterstitialHouseAd>() : nullptr;
    if (!view)
        return nullptr;
    ad.placementId = static_cast<int>(placement);
    view->Initialize(ad);
    return view;
}

std::string AdPicture(const HouseAdDTO& ad) {
    const auto file = AdFile(ad);
    std::error_code ec;
    auto stamp = std::filesystem::last_write_time(file, ec).time_since_epoch().count();
    return "file://" + file.string() + "?" + std::to_string(ec ? 0 : stamp);
}

}  // namespace HouseAdsViews

}  // namespace velmora::QuilloryAdsManager
