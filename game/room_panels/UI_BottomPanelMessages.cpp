/*
 * Builds the node tree of the message line and runs its fades. SetupMessage stores the newest
 * message, then either shows it at once through ShowCurrent or starts HideNow and lets the end of
 * that fade call ShowCurrent. The flag pendingShow_ marks this wait: while it is set, further
 * messages only replace currentMessage. The text fade, the prize slide and the prize fade each
 * have their own handle, which is stopped before a new tween takes its place.
 */
#include "game/room_panels/UI_BottomPanelMessages.h"

#include "engine/ui/Graphic.h"

namespace velmora {

UI_BottomPanelMessages* UI_BottomPanelMessages::Build(Node& parent) {
    Node* n = parent.AddChild(std::string(kNodeName));
    n->rect().anchorMin = {0, 1};
    n->rect().anchorMax = {1, 1};
    n->rect().pivot = {0.5f, 1};
    // The anchors span the parent's full width at its top edge, so the line is as wide as the
    // parent and hangs 70 down from that edge.
    n->rect().sizeDelta = {0, 70};
    Node* prize = n->AddChild("Prize");
    // The keyboards fill the panel under the line, so the prize shows above it, to the
    // right of the hint button: it rises out of the line, and while it is put away it
    // sits behind the line's frame (drawn first for that reason).
    prize->rect().SetPlaced({0.78f, 1}, {0, 0}, {260, 40});
    // With the pivot at the bottom, offset 0 stands the prize on the line's top edge. At
    // kPrizeOffset (-50) its 40 high box lies 10 to 50 below that edge, wholly within the 70 high
    // line.
    prize->rect().pivot = {0.5f, 0};
    Node* prizeLabel = prize->AddChild("PrizeText");
    prizeLabel->rect().SetStretch();
    auto* prizeText = prizeLabel->AddComponent<Text>();
    prizeText->bestFit = true;
    prizeText->fontSize = 26;
    prizeText->bold = true;
    prizeText->alignment = TextAnchor::MiddleCenter;
    prizeText->color = Color::FromHex("#ff8806");
    prizeText->raycastTarget = false;
    Node* frame = n->AddChild("Frame");
    frame->rect().SetStretch();
    auto* frameImage = frame->AddComponent<Image>();
    frameImage->picture = "Panel/frame_blue";
    frameImage->raycastTarget = false;
    Node* message = n->AddChild("MessageText");
    // Inside the dark middle of the frame, clear of its glowing ends.
    message->rect().SetStretch();
    // Negative sizes shrink a stretched rect: the text box is 150 narrower and 8 lower than the
    // line, so 62 high.
    message->rect().sizeDelta = {-150, -8};
    auto* text = message->AddComponent<Text>();
    text->bestFit = true;
    text->fontSize = 28;
    text->minFontSize = 18;
    text->bold = true;
    text->alignment = TextAnchor::MiddleCenter;
    text->raycastTarget = false;
    // The component goes on last, so the children that DefineConnections looks up by name are
    // there whenever Awake runs.
    return n->AddComponent<UI_BottomPanelMessages>();
}

// Puts both texts and the prize in the hidden state that the two visible flags start with, so the
// first SetupMessage goes straight to ShowCurrent.
void UI_BottomPanelMessages::Awake() {
    DefineConnections();
    if (prizeRect)
        prizeRect->rect().anchoredPosition = {0, kPrizeOffset};
    if (messageText) {
        messageText->text.clear();
        ImageExtension::SetAlpha(*messageText, 0);
    }
    if (prizeText) {
        prizeText->text.clear();
        ImageExtension::SetAlpha(*prizeText, 0);
    }
}

void UI_BottomPanelMessages::DefineConnections() {
    // The lookups run once. Without a node the method leaves before setting the flag, so a later
    // call can still connect.
    if (connected_ || !node())
        return;
    connected_ = true;
    if (Node* c = node()->Find("Frame"))
        frameImage = c->GetComponent<Image>();
    if (Node* c = node()->Find("MessageText"))
        messageText = c->GetComponent<Text>();
    prizeRect = node()->Find("Prize");
    // The names must match those given in Build. A child that is not found leaves its pointer
    // null, and the other methods then skip that part.
    if (Node* c = node()->Find("Prize/PrizeText"))
        prizeText = c->GetComponent<Text>();
}

// Example: A is on screen when B arrives and C follows 0.1 s later. B starts the fade-out, C only
// overwrites currentMessage, and when the 0.3 s are over C appears; B is never seen.
void UI_BottomPanelMessages::SetupMessage(const MessageData& data) {
    currentMessage = data;
    if (pendingShow_)
        return;  // the fade-out under way shows the newest message when it ends
    if (isMessageVisible) {
        TweenHandle fade = HideNow();
        // Without a message text HideNow starts no fade, so no completion would come to show the
        // new message; it is then shown directly.
        if (fade.IsActive()) {
            pendingShow_ = true;
            fade.OnComplete([this] {
                // HideMessage may have cleared the flag during the fade, in which case the waiting
                // message must stay away.
                if (!pendingShow_)
                    return;
                pendingShow_ = false;
                ShowCurrent();
            });
            return;
        }
    }
    ShowCurrent();
}

void UI_BottomPanelMessages::ShowCurrent() {
    isMessageVisible = true;
    // After HideMessage a fade-out can still be running here; left alone, it would pull the alpha
    // to 0 against the new fade-in.
    messageFade_.Stop();
    if (messageText) {
        messageText->text = currentMessage.title;
        messageFade_ =
            Tweens::Fade(messageText, 1, kFadeSeconds).SetEase(Ease::Linear).BindTo(this);
    }
    // A message without a prize needs no hiding step here, because HideNow has already sent off
    // the prize of the message before.
    if (!currentMessage.prize.empty() && prizeRect) {
        if (prizeText)
            prizeText->text = currentMessage.prize;
        prizeMove_.Stop();
        prizeMove_ = Tweens::Move(prizeRect, {0, 0}, kFadeSeconds).BindTo(this);
        FadePrize(1);
        isPrizeVisible = true;
    }
}

TweenHandle UI_BottomPanelMessages::HideNow() {
    isMessageVisible = false;
    messageFade_.Stop();
    if (messageText)
        messageFade_ =
            Tweens::Fade(messageText, 0, kFadeSeconds).SetEase(Ease::Linear).BindTo(this);
    if (isPrizeVisible && prizeRect) {
        prizeMove_.Stop();
        prizeMove_ = Tweens::Move(prizeRect, {0, kPrizeOffset}, kFadeSeconds).BindTo(this);
        FadePrize(0);
        isPrizeVisible = false;
    }
    // SetupMessage hangs the next message on this handle. The prize tweens take the same
    // kFadeSeconds, so they need no wait of their own.
    return messageFade_;
}

void UI_BottomPanelMessages::FadePrize(float to) {
    prizeFade_.Stop();
    if (prizeText)
        prizeFade_ = Tweens::Fade(prizeText, to, kFadeSeconds).SetEase(Ease::Linear).BindTo(this);
}

void UI_BottomPanelMessages::HideMessage() {
    // During a pending change the old message is already fading and isMessageVisible is false, so
    // clearing this flag is all it takes to end with an empty line.
    pendingShow_ = false;
    if (isMessageVisible)
        HideNow();
}

void UI_BottomPanelMessages::SetColor(FrameColor color) {
    if (!frameImage)
        return;
    // The first entry with the colour wins; a colour missing from the list leaves the present
    // picture in place.
    for (const auto& f : frames) {
        if (f.color == color) {
            frameImage->picture = f.sprite;
            return;
        }
    }
}

}  // namespace velmora
