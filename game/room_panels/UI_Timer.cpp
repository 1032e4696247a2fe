/*
 * Builds the turn timer and runs its countdown. SetupTimer sets the size, text format, time and
 * handler but leaves isCounting alone, so a stopped timer waits for Resume and a counting one
 * carries on from the new time. Update then takes the frame time off left_, rewrites the text and
 * calls the handler at the end. Show and Hide only slide the node and do not affect the counting.
 */
#include "game/room_panels/UI_Timer.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/ui/Graphic.h"
#include "game/localization/StringFormatter.h"

namespace velmora {

UI_Timer* UI_Timer::Build(Node& parent) {
    Node* n = parent.AddChild(std::string(kNodeName));
    // At x = -220 with its pivot on the left, the 150 wide timer ends 70 short of the parent's
    // left edge.
    n->rect().SetPlaced({0, 1}, {HIDE_OFFSET, 60}, {150, 70});
    n->rect().pivot = {0, 0};
    Node* image = n->AddChild("TimeImage");
    image->rect().SetStretch();
    auto* picture = image->AddComponent<Image>();
    picture->picture = "Panel/timer_small";
    picture->raycastTarget = false;
    Node* text = n->AddChild("SecondsText");
    text->rect().SetStretch();
    auto* label = text->AddComponent<Text>();
    label->bestFit = true;
    label->fontSize = 30;
    label->bold = true;
    label->alignment = TextAnchor::MiddleCenter;
    label->raycastTarget = false;
    return n->AddComponent<UI_Timer>();
}

void UI_Timer::Awake() {
    if (Node* c = node()->Find("SecondsText"))
        secondsText = c->GetComponent<Text>();
    if (Node* c = node()->Find("TimeImage"))
        timeImage = c->GetComponent<Image>();
    node()->rect().anchoredPosition.x = HIDE_OFFSET;
}

void UI_Timer::SetupTimer(float secondsLeft, TimerSize timerSize, std::function<void()> timesOut) {
    size = timerSize;
    if (size == TimerSize::Large)
        formatFunction = [](int s) { return StringFormatter::FormatTime(s, true); };
    else
        formatFunction = [](int s) { return std::to_string(s); };
    // The index follows the order of sizesSprites: small first, large second.
    const auto index = static_cast<std::size_t>(size == TimerSize::Large ? 1 : 0);
    if (timeImage) {
        timeImage->picture = sizesSprites[index];
        timeImage->SetNativeSize();
    }
    onTimesOut = std::move(timesOut);
    seconds = secondsLeft;
    // The countdown runs on left_; seconds is a float copy that Update overwrites, so writing to
    // it does not change the time left.
    left_ = secondsLeft;
    Refresh();
}

std::string UI_Timer::Format(double secondsLeft) const {
    // Rounded up: 44.2 s left reads 45. The small allowance keeps a whole second
    // made of frame times from reading one too many.
    const double whole = std::ceil(secondsLeft - 1e-6);
    // Example: 30.0000004 s left gives 30, where a plain ceil would give 31. A late frame that
    // takes the time below zero still reads 0.
    const int shown = whole < 0 ? 0 : static_cast<int>(whole);
    return formatFunction ? formatFunction(shown) : std::to_string(shown);
}

void UI_Timer::Refresh() {
    if (secondsText)
        secondsText->text = Format(left_);
}

void UI_Timer::Update() {
    if (!isCounting)
        return;
    left_ -= Time::deltaTimeD();
    seconds = static_cast<float>(left_);
    Refresh();
    // This is the same allowance as in Format, so the time-out comes in the very frame in which
    // the text reaches 0.
    if (left_ <= 1e-6) {
        // Cleared before the call, since the handler may set up and resume the next countdown,
        // which clearing afterwards would stop.
        isCounting = false;
        // A copy is called because the handler may itself call SetupTimer, which replaces
        // onTimesOut while it is running.
        auto handler = onTimesOut;
        if (handler)
            handler();
    }
}

void UI_Timer::Show() {
    // Stopping the running slide lets a Show during a Hide turn back from wherever the timer is; y
    // is kept and only x moves.
    slide_.Stop();
    slide_ = Tweens::Move(node(), {0, node()->rect().anchoredPosition.y}, kSlideSeconds);
}

void UI_Timer::Hide() {
    slide_.Stop();
    slide_ = Tweens::Move(node(), {HIDE_OFFSET, node()->rect().anchoredPosition.y}, kSlideSeconds);
}

}  // namespace velmora
