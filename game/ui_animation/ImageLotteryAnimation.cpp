/*
 * Spins a strip of pictures past a centre point and brings a chosen one to rest there. The panels
 * form a queue: AnimatePanels moves them along `direction` and sends one that has left the front
 * to the back with a new picture. Stop only records the target; Update lets the strip run on
 * briefly, puts the target on the rearmost panel and brakes until that panel reaches the centre.
 * AvatarsLottery feeds such a strip with shuffled avatar sprites and forwards its calls to it.
 */
#include "game/ui_animation/ImageLotteryAnimation.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/player_state/AvatarsManager.h"

namespace velmora {
namespace {

float Length(Vec2 v) {
    return std::sqrt(v.x * v.x + v.y * v.y);
}

}  // namespace

void ImageLotteryAnimation::Awake() {
    CreatePanels();
}

// Does nothing once the panels exist, so FillImages and Set can call it without relying on Awake
// having run.
void ImageLotteryAnimation::CreatePanels() {
    if (!panels.empty())
        return;
    for (int i = 0; i < kPanels; ++i) {
        Node* panel = node()->AddChild("Image_" + std::to_string(i));
        panel->rect().anchoredPosition = {0, 0};
        panel->AddComponent<Image>()->raycastTarget = false;
        panels.emplace_back(panel);
    }
}

Image* ImageLotteryAnimation::ImageOf(Node* panel) const {
    return panel ? panel->GetComponent<Image>() : nullptr;
}

// The offset from one panel to the next, against the direction of travel. Moving along (1, 0) with
// size 100 and a gap of 10 gives (-110, 0), so later panels queue up behind the first.
Vec2 ImageLotteryAnimation::Step() const {
    return {-direction.x * (spaceBetween + size.x), -direction.y * (spaceBetween + size.y)};
}

// Goes round the list without end; with no sprites it returns an empty name and leaves `index`
// alone.
std::string ImageLotteryAnimation::NextSprite() {
    if (sprites.empty())
        return {};
    const std::string& s = sprites[static_cast<size_t>(index) % sprites.size()];
    index = (index + 1) % static_cast<int>(sprites.size());
    return s;
}

void ImageLotteryAnimation::Setup(std::vector<std::string> images) {
    sprites = std::move(images);
    index = 0;
    FillImages();
}

void ImageLotteryAnimation::FillImages() {
    CreatePanels();
    const Vec2 step = Step();
    for (size_t i = 0; i < panels.size(); ++i) {
        Node* panel = panels[i].Get();
        if (!panel)
            continue;
        panel->rect().anchoredPosition = {step.x * static_cast<float>(i),
                                          step.y * static_cast<float>(i)};
        if (Image* image = ImageOf(panel)) {
            // Undoes what Set and the end of a spin leave behind: panels switched off and, below,
            // a panel at its picture's native size.
            image->SetEnabled(true);
            image->picture = NextSprite();
            panel->rect().sizeDelta = size;
        }
    }
}

void ImageLotteryAnimation::Set(const std::string& image) {
    CreatePanels();
    for (size_t i = 0; i < panels.size(); ++i) {
        Node* panel = panels[i].Get();
        Image* img = ImageOf(panel);
        if (!img)
            continue;
        // The first panel alone shows the picture, at the centre; the others are switched off
        // until FillImages runs again.
        if (i == 0) {
            panel->rect().anchoredPosition = {0, 0};
            img->picture = image;
            img->SetEnabled(true);
            if (!img->SetNativeSize())
                panel->rect().sizeDelta = size;
        } else {
            img->SetEnabled(false);
        }
    }
}

void ImageLotteryAnimation::Stop(std::string target) {
    isStoping = true;
    // Clearing this makes a second Stop during braking wait again and choose a new target panel.
    braking_ = false;
    target_ = std::move(target);
    // A random extra run of up to 0.4 seconds, so that the braking doesn't begin at the same
    // moment each time.
    stopWait_ = Random::General().Range(0.f, 0.4f);
}

// `index` is left as it is, so the refilled strip goes on through the sprites from where it was;
// Setup is what starts over.
void ImageLotteryAnimation::Reset() {
    isPlaying = false;
    isStoping = false;
    braking_ = false;
    targetPanel_.Reset();
    FillImages();
}

// Goes from 0 at t = 0 to 1 at t = 1 and overshoots on the way: t = 0.5 gives about 1.088.
float ImageLotteryAnimation::easeOutBack(float t) {
    const float u = t - 1;
    return 1 + 2.70158f * u * u * u + 1.70158f * u * u;
}

// Empty while no enabled panel is within half a unit of the centre, as is usual in mid-spin.
std::string ImageLotteryAnimation::CentrePicture() const {
    for (const auto& p : panels) {
        Node* panel = p.Get();
        Image* img = ImageOf(panel);
        if (img && img->enabled() && Length(panel->rect().anchoredPosition) < 0.5f)
            return img->picture;
    }
    return {};
}

void ImageLotteryAnimation::AnimatePanels(float v, float dt) {
    const Vec2 move{direction.x * v * dt, direction.y * v * dt};
    const Vec2 step = Step();
    const Vec2 sizeAlong{size.x * direction.x, size.y * direction.y};
    const float n = static_cast<float>(panels.size());
    // A copy: a panel that passes the front moves to the back of the list.
    const std::vector<WeakRef<Node>> order = panels;
    for (const WeakRef<Node>& ref : order) {
        Node* panel = ref.Get();
        if (!panel)
            continue;
        Vec2 p = panel->rect().anchoredPosition;
        p = {p.x + move.x, p.y + move.y};
        panel->rect().anchoredPosition = p;
        const float len = Length(p);
        // The cosine of the angle between the panel's offset and the direction: positive once the
        // panel is past the centre. A panel exactly at the centre has no angle, hence the test for
        // zero length.
        const float ahead = len > 0 ? (direction.x * p.x + direction.y * p.y) / len : 0;
        const Vec2 along{p.x * direction.x, p.y * direction.y};
        // With size 100 a panel is recycled once it is more than 150 past the centre. Panels still
        // on their way in can be further off than that, which is why the sign is tested too.
        if (ahead > 0 && Length(along) > 1.5f * Length(sizeAlong)) {
            auto it = std::find_if(panels.begin(), panels.end(),
                                   [&](const WeakRef<Node>& r) { return r.Get() == panel; });
            if (it != panels.end())
                panels.erase(it);
            panels.emplace_back(panel);
            // Read after the erase, so this is the panel that now leads the queue and the new
            // place is counted from it.
            Node* first = panels.front().Get();
            const Vec2 base = first ? first->rect().anchoredPosition : Vec2{0, 0};
            panel->rect().anchoredPosition = {base.x + step.x * (n - 1), base.y + step.y * (n - 1)};
            if (Image* img = ImageOf(panel))
                img->picture = NextSprite();
        }
    }
}

void ImageLotteryAnimation::Update() {
    const float dt = Time::deltaTime();
    // Tested before isPlaying, so a Stop takes effect even when the strip was not playing.
    if (isStoping) {
        if (!braking_) {
            stopWait_ -= dt;
            if (stopWait_ > 0) {
                AnimatePanels(speed, dt);
                return;
            }
            Node* last = panels.empty() ? nullptr : panels.back().Get();
            if (!last) {
                isStoping = isPlaying = false;
                return;
            }
            // The rearmost panel has the longest way to go, which leaves room to brake and swaps
            // its picture far from the centre.
            if (Image* img = ImageOf(last))
                img->picture = target_;
            targetPanel_.Reset(last);
            // At least 1, because the braking below divides by it.
            maxDistance_ = std::max(Length(last->rect().anchoredPosition), 1.f);
            braking_ = true;
        }
        Node* target = targetPanel_.Get();
        if (!target) {
            isStoping = isPlaying = false;
            return;
        }
        const float d = Length(target->rect().anchoredPosition);
        if (d > 2) {
            // Grows from 0 as the target nears. With a multiplier of 0.9, half the distance left
            // gives 0.45, so the strip runs at 55% of its speed.
            const float factor = std::clamp(slowingMultiplier * (1 - d / maxDistance_), 0.f, 1.f);
            const float braked = speed * (1 - factor);
            // The cap of d / dt keeps a long frame from carrying the target past the centre: 30
            // units left and a 0.1 second frame allow at most 300 per second. A frame of zero
            // length moves nothing and avoids the division.
            AnimatePanels(dt > 0 ? std::min(braked, d / dt) : 0.f, dt);
            return;
        }
        // Within 2 units the target is put exactly on the centre, where CentrePicture will find
        // it.
        target->rect().anchoredPosition = {0, 0};
        for (size_t i = 1; i < panels.size(); ++i)
            if (Node* p = panels[i].Get(); p && p != target)
                if (Image* img = ImageOf(p))
                    img->SetEnabled(false);
        isPlaying = isStoping = braking_ = false;
        return;
    }
    if (isPlaying)
        AnimatePanels(speed, dt);
}

void AvatarsLottery::Awake() {
    lotteryAnimation = node()->GetComponent<ImageLotteryAnimation>();
    if (!lotteryAnimation)
        lotteryAnimation = node()->AddComponent<ImageLotteryAnimation>();
}

// Setup refills all the panels, so a picture placed with Set before Start has run is replaced.
void AvatarsLottery::Start() {
    AvatarsManager avatars;
    std::vector<std::string> images;
    for (const auto& a : avatars.femaleAvatars)
        images.push_back(a.sprite);
    for (const auto& a : avatars.maleAvatars)
        images.push_back(a.sprite);
    // Mixes the two lists; otherwise the strip would show all the female avatars before the first
    // male one.
    Shuffle(images);
    if (lotteryAnimation)
        lotteryAnimation->Setup(std::move(images));
}

void AvatarsLottery::Set(const std::string& image) {
    if (lotteryAnimation)
        lotteryAnimation->Set(image);
}

void AvatarsLottery::Play() {
    if (lotteryAnimation)
        lotteryAnimation->Play();
}

void AvatarsLottery::Finish(const std::string& image) {
    if (lotteryAnimation)
        lotteryAnimation->Stop(image);
}

void AvatarsLottery::Reset() {
    if (lotteryAnimation)
        lotteryAnimation->Reset();
}

}  // namespace velmora
