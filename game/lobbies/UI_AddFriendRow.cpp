/*
 * Sends friend requests by nick and accepts those that wait, through the social SDK when it is a
 * ServerSocialSdk; with another SDK, or none, Start hides the row. Answers come back in callbacks
 * that show a message, refresh the friends list and reload the requests. The visible rows and
 * `waiting` share one index, so accept button i acts on waiting[i]. The busy_ flag is common to
 * sending and accepting, so one of them runs at a time.
 */
#include "game/lobbies/UI_AddFriendRow.h"

#include "engine/scene/Bind.h"
#include "engine/scene/Templates.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "game/lobbies/LobbyWidgets.h"
#include "game/localization/LanguageController.h"
#include "game/social/FacebookController.h"
#include "game/social/ServerSocialSdk.h"

namespace velmora {
namespace {

using namespace LobbyWidgets;

constexpr int kMaxNick = 20;

// The component goes on last because its Awake looks up the children by the names given here.
Node* BuildRow(Node& parent) {
    const LanguageController& lang = LanguageController::Instance();
    Node* root = parent.AddChild(UI_AddFriendRow::kTemplate);
    root->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {600, 400});

    Node* field = root->AddChild("NickField");
    field->rect().SetPlaced({0.5f, 0.5f}, {-90, 150}, {400, 88});
    field->AddComponent<Image>()->picture = "Lobbies/row";
    auto* input = field->AddComponent<InputField>();
    input->characterLimit = kMaxNick;
    Node* text = AddText(*field, "Text", "", 34, {0, 0}, {360, 70}, TextAnchor::MiddleLeft,
                         Color{0.16f, 0.09f, 0.35f, 1});
    Node* hint = AddText(*field, "Placeholder", lang.GetString("friends_add_placeholder"), 30,
                         {0, 0}, {360, 70}, TextAnchor::MiddleLeft, Color{0.5f, 0.45f, 0.6f, 1});
    input->textComponent.Reset(text->GetComponent<Text>());
    input->placeholder.Reset(hint->GetComponent<Graphic>());

    AddButton(*root, "AddButton", "Lobbies/button_gold", lang.GetString("friends_add_button"),
              {205, 150}, {180, 88}, 22);
    AddText(*root, "Message", "", 26, {0, 80}, {580, 44});
    Node* requests = root->AddChild("Requests");
    requests->rect().SetPlaced({0.5f, 0.5f}, {0, -90}, {600, 280});
    for (int i = 0; i < UI_AddFriendRow::kShownRequests; ++i) {
        Node* row = requests->AddChild("Request_" + std::to_string(i + 1));
        // Rows are centred at 92, 0 and -92. At 84 high that leaves 8 between them.
        row->rect().SetPlaced({0.5f, 0.5f}, {0, 92 - 92.f * static_cast<float>(i)}, {600, 84});
        // Room for the longest nick the server takes (16 wide letters).
        AddText(*row, "Nick", "", 22, {-100, 0}, {380, 60}, TextAnchor::MiddleLeft);
        AddButton(*row, "AcceptButton", "Lobbies/button_gold", lang.GetString("friends_accept"),
                  {195, 0}, {200, 80}, 26);
        // Rows stay hidden until ShowRequests has a nick for them.
        row->SetActive(false);
    }
    root->AddComponent<UI_AddFriendRow>();
    return root;
}

}  // namespace

void UI_AddFriendRow::RegisterTemplates() {
    if (!Templates::Has(kTemplate))
        Templates::Register(kTemplate, [](Node& parent) { return BuildRow(parent); });
}

void UI_AddFriendRow::Awake() {
    if (Node* n = node()->Find("NickField"))
        nickField = n->GetComponent<InputField>();
    if (Node* n = node()->Find("Message"))
        message = n->GetComponent<Text>();
    if (Node* n = node()->Find("AddButton"))
        if (auto* b = n->GetComponent<Button>())
            Listen(b->onClick, [this] { OnAdd(); });
    // Each listener captures its own row number, which OnAccept uses as an index into `waiting`.
    for (int i = 0; i < kShownRequests; ++i)
        if (Node* n = node()->Find("Requests/Request_" + std::to_string(i + 1) + "/AcceptButton"))
            if (auto* b = n->GetComponent<Button>())
                Listen(b->onClick, [this, i] { OnAccept(i); });
}

void UI_AddFriendRow::Start() {
    if (!Sdk()) {
        node()->SetActive(false);
        return;
    }
    RefreshRequests();
}

// Looked up afresh on each use, so no pointer to the SDK is kept. The result is null without a
// controller or when its SDK is of another type.
ServerSocialSdk* UI_AddFriendRow::Sdk() const {
    auto* controller = FacebookController::Instance();
    return controller ? dynamic_cast<ServerSocialSdk*>(&controller->Sdk()) : nullptr;
}

// Code 0 means success, and its text depends on which action was answered. Codes not listed share
// the "no answer" text.
const char* UI_AddFriendRow::MessageKeyFor(int errCode, bool accepting) {
    switch (errCode) {
        case 0:
            return accepting ? "friends_now_friends" : "friends_request_sent";
        case FriendsRefusalCodes::kNoSuchNick:
            return "friends_no_such_nick";
        case FriendsRefusalCodes::kOneself:
            return "friends_oneself";
        case FriendsRefusalCodes::kAlreadyAsked:
            return "friends_already_asked";
        case FriendsRefusalCodes::kAlreadyFriends:
            return "friends_already_friends";
        case FriendsRefusalCodes::kNoRequest:
            return "friends_no_request";
        default:
            return "friends_no_answer";
    }
}

void UI_AddFriendRow::Say(const char* key) {
    if (message)
        message->text = LanguageController::Instance().GetString(key);
}

// Spaces at both ends are dropped, so "  Ann " is sent as "Ann", and a nick of nothing but spaces
// sends no request. Spaces inside the nick are kept.
void UI_AddFriendRow::OnAdd() {
    ServerSocialSdk* sdk = Sdk();
    if (!sdk || !nickField || busy_)
        return;
    std::string nick = nickField->text();
    while (!nick.empty() && nick.back() == ' ')
        nick.pop_back();
    while (!nick.empty() && nick.front() == ' ')
        nick.erase(nick.begin());
    if (nick.empty())
        return;
    // Set before the call, so that an answer arriving at once still clears it last.
    busy_ = true;
    sdk->RequestFriend(nick, Bind(this, [this](int errCode) {
                           busy_ = false;
                           Say(MessageKeyFor(errCode, false));
                           // "Already friends" refreshes the list too, since the list on screen
                           // may not yet show that friend.
                           if (errCode == 0 || errCode == FriendsRefusalCodes::kAlreadyFriends)
                               if (auto* c = FacebookController::Instance())
                                   c->RefreshFriendsList();
                       }));
}

// The index is checked against `waiting` because the list may have become shorter since the row
// was drawn.
void UI_AddFriendRow::OnAccept(int index) {
    ServerSocialSdk* sdk = Sdk();
    if (!sdk || busy_ || index < 0 || index >= static_cast<int>(waiting.size()))
        return;
    busy_ = true;
    sdk->AcceptFriend(waiting[static_cast<size_t>(index)], Bind(this, [this](int errCode) {
                          busy_ = false;
                          Say(MessageKeyFor(errCode, true));
                          // Both lists are reloaded even after a refusal, so that a request that
                          // no longer exists can leave its row.
                          if (auto* c = FacebookController::Instance())
                              c->RefreshFriendsList();
                          RefreshRequests();
                      }));
}

void UI_AddFriendRow::RefreshRequests() {
    ServerSocialSdk* sdk = Sdk();
    if (!sdk)
        return;
    sdk->FriendRequests(Bind(this, [this](int errCode, std::vector<std::string> nicks) {
        // On failure the nicks from the last good answer stay on screen.
        if (errCode != 0)
            return;
        waiting = std::move(nicks);
        ShowRequests();
    }));
}

// Fills the rows from the top and hides the rest: two nicks show rows 1 and 2 and hide row 3.
// Nicks beyond the third stay in `waiting` without a row.
void UI_AddFriendRow::ShowRequests() {
    for (int i = 0; i < kShownRequests; ++i) {
        Node* row = node()->Find("Requests/Request_" + std::to_string(i + 1));
        if (!row)
            continue;
        const bool shown = i < static_cast<int>(waiting.size());
        row->SetActive(shown);
        if (shown)
            if (auto* nick = row->Find("Nick")->GetComponent<Text>())
                nick->text = waiting[static_cast<size_t>(i)];
    }
}

}  // namespace velmora
