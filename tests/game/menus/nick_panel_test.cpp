// The nick panel: its outcomes against the real velmora-server on loopback, the
// client's own refusals, a network failure, and closing with and without the close
// button.
#include <gtest/gtest.h>

#include <string>

#include "MenusFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "game/menus/NickCheck.h"
#include "game/menus/NickController.h"
#include "game/server_client/HttpNetworkManager.h"
#include "game/server_client/NetworkProblemPanels.h"
#include "game/server_client/ServerCommunication.h"
#include "support/ServerProcess.h"

namespace velmora::test {
namespace {

constexpr const char* kPanel = "UI_NickPanel";

// Drives one open panel. The controls are looked up by path at each call and not kept, since the
// panel's nodes go away when it closes. The continuation holds this, so a view must stay where it
// was made, and the world must outlive it.
struct NickPanelView {
    MenusWorld& m;
    NickController* panel = nullptr;
    // A count and not a flag, so that a continuation run twice would show as 2.
    int continued = 0;

    NickPanelView(MenusWorld& world, bool withClose) : m(world) {
        panel = Menus::ShowNickPanel(*m.screen, withClose, [this] { ++continued; });
        m.Advance(0.6);
    }
    InputField* Field() { return m.app().Get<InputField>(Path("Card/InputField")); }
    Button* Ok() { return m.app().Get<Button>(Path("Card/OkButton")); }
    Text* OkText() { return m.app().Get<Text>(Path("Card/OkButton/Text")); }
    ShowNickAlertMsg* Alert(const char* name) {
        return m.app().Get<ShowNickAlertMsg>(Path(std::string("Card/") + name));
    }
    std::string Path(const std::string& rest) {
        return std::string("Screen/") + kPanel + "/" + rest;
    }
    // Clears the field and types the nick key by key, as the player would.
    void Retype(const std::string& nick) {
        // The tap gives the field the keys. Without them the Backspace loop below would not empty
        // it and would not end.
        m.app().Tap(Path("Card/InputField"));
        while (!Field()->text().empty())
            m.app().Backspace();
        m.app().Type(nick);
    }
    bool Gone() {
        return m.app().TryFind(Path("")) == nullptr && !m.app().TryFind("Screen/UI_NickPanel");
    }
};

#ifdef VELMORA_HAS_SERVER

// Registers `nick` for another account on the server, so that this player finds it
// taken.
bool TakenByAnotherAccount(MenusWorld& m, const std::string& nick) {
    struct Sink : IRegisterResponse {
        std::vector<REGISTER_RESPONSE> got;
        void OnRegisterResponse(REGISTER_RESPONSE r) override { got.push_back(r); }
    } sink;
    // The id is 777 until the answer is in and is then put back. A player who had no id is left
    // with 12345 and not with an empty one, so the panel later works for an account other than the
    // one that owns the nick.
    const std::string own = m.player().userId.empty() ? "12345" : m.player().userId;
    m.player().userId = "777";
    auto* other = m.app().root().AddChild("Other")->AddComponent<ServerCommunication>();
    other->RegisterUser(&sink, nick);
    const bool answered = m.Until([&] { return !sink.got.empty(); });
    m.player().userId = own;
    // got[0] is reached only when an answer came. No answer and a refusal both return false.
    return answered && sink.got[0] == REGISTER_RESPONSE::SUCCESS;
}

TEST(NickPanelServer, TakenRudeAndFinallyAcceptedNick) {
    TempDir serverDir;
    ServerProcess server(VELMORA_BINARY_DIR, serverDir.path() / "server.db");
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    MenusWorld m(server.BaseUrl());
    // Registered in capitals, because the field turns the typed "marta" into "MARTA" and the two
    // have to match.
    ASSERT_TRUE(TakenByAnotherAccount(m, "MARTA"));

    NickPanelView nick(m, true);
    EXPECT_EQ(nick.Field()->text(), "PLAYER") << "the proposed nick of a player without one";

    nick.Retype("marta");
    EXPECT_EQ(nick.Field()->text(), "MARTA") << "typed letters turn to capitals";
    ASSERT_TRUE(nick.m.Tap("UI_NickPanel/Card/OkButton"));
    EXPECT_FALSE(nick.Ok()->interactable) << "no second request while one is out";
    // The wait is for the message to be fully in. OK is still off after that: a refused nick stays
    // barred until the text changes.
    ASSERT_TRUE(m.Until([&] { return nick.Alert("NickExistsAlert")->progress == 1; }));
    EXPECT_FALSE(nick.Ok()->interactable);
    EXPECT_NE(m.app().TryFind("Screen/UI_NickPanel"), nullptr)
        << "a refusal never closes the panel";

    // One more letter: the message goes and OK is back.
    m.app().Tap(nick.Path("Card/InputField"));
    m.app().Type("1");
    EXPECT_FALSE(nick.Alert("NickExistsAlert")->IsActive);
    EXPECT_TRUE(nick.Ok()->interactable);
    EXPECT_FLOAT_EQ(nick.OkText()->color.a, 1);

    nick.Retype("shit");
    ASSERT_TRUE(nick.m.Tap("UI_NickPanel/Card/OkButton"));
    ASSERT_TRUE(m.Until([&] { return nick.Alert("BadWordsAlert")->IsActive; }));
    EXPECT_FALSE(nick.Alert("NickExistsAlert")->IsActive);
    EXPECT_EQ(nick.continued, 0);

    // A space inside and a digit at the end are allowed. The record then gets the nick as the
    // field shows it, in capitals.
    nick.Retype("marta 2");
    ASSERT_TRUE(nick.m.Tap("UI_NickPanel/Card/OkButton"));
    ASSERT_TRUE(m.Until([&] { return nick.continued == 1; }));
    EXPECT_EQ(m.player().playerName, "MARTA 2");
    // The continuation comes first and the panel leaves afterwards, so its absence can be checked
    // only once the closing has had time to run.
    m.Advance(0.5);
    EXPECT_EQ(m.app().TryFind("Screen/UI_NickPanel"), nullptr);
    EXPECT_FALSE(m.w.globals->serverLoggedIn) << "registering is not logging in";
}

// A player at a keyboard never touches the mouse: the field has the keys once the
// panel is up, Enter is OK, and after a refusal the next keys still reach the field.
TEST(NickPanelServer, FromTheKeyboardEnterSendsAndARefusalKeepsTheFieldTyping) {
    TempDir serverDir;
    ServerProcess server(VELMORA_BINARY_DIR, serverDir.path() / "server.db");
    ASSERT_FALSE(server.BaseUrl().empty()) << "velmora-server did not start";
    MenusWorld m(server.BaseUrl());
    ASSERT_TRUE(TakenByAnotherAccount(m, "MARTA"));

    NickPanelView nick(m, false);
    // Nothing has been tapped yet, so the panel itself must have given the field the keys.
    ASSERT_TRUE(nick.Field()->isFocused());
    // Emptied by keys alone. Retype would tap the field first and so hide a lost focus.
    while (!nick.Field()->text().empty())
        m.app().Backspace();
    m.app().Type("12345");
    m.app().Submit();  // digits only: refused here, with the reason
    m.Advance(0.3);
    EXPECT_TRUE(nick.Alert("RuleAlert")->IsActive);
    EXPECT_TRUE(nick.Field()->isFocused());

    while (!nick.Field()->text().empty())
        m.app().Backspace();
    m.app().Type("marta");
    m.app().Submit();
    // Enter again while the nick is on its way: no second request.
    m.app().Tap(nick.Path("Card/InputField"));
    m.app().Submit();
    // At most the one request (the answer may already be back on a fast machine).
    EXPECT_LE(HttpNetworkManager::Instance()->GetRequestsNumber(), 1);
    ASSERT_TRUE(m.Until([&] { return nick.Alert("NickExistsAlert")->IsActive; }));
    EXPECT_TRUE(nick.Field()->isFocused()) << "the refused nick can be mended at once";
    EXPECT_EQ(nick.continued, 0);

    // One key shows where typing goes on after a refusal: "MARTA" becomes "MARTA2", so the text
    // was kept and the new character lands at its end.
    m.app().Type("2");
    EXPECT_EQ(nick.Field()->text(), "MARTA2");
    m.app().Submit();
    ASSERT_TRUE(m.Until([&] { return nick.continued == 1; }));
    EXPECT_EQ(m.player().playerName, "MARTA2");
}

#endif

TEST(NickPanel, NetworkFailureOpensTheProblemsPanelWhoseOkClosesTheNickPanel) {
    MenusWorld m;  // nobody listens on the server's port
    NickPanelView nick(m, false);
    nick.Retype("ANNA");
    ASSERT_TRUE(m.Tap("UI_NickPanel/Card/OkButton"));
    Node* problems = nullptr;
    ASSERT_TRUE(m.Until([&] {
        problems = m.app().TryFind("Screen/UI_ServerProblemPanel");
        return problems != nullptr;
    }));
    EXPECT_EQ(nick.continued, 0);
    m.Advance(0.6);
    ASSERT_TRUE(m.Tap("UI_ServerProblemPanel/Panel/OkButton"));
    m.Advance(1);
    // Leaving without a nick still runs the continuation, once, so the caller is not left waiting.
    // It had not run while the problems panel was up.
    EXPECT_EQ(nick.continued, 1);
    EXPECT_EQ(m.app().TryFind("Screen/UI_NickPanel"), nullptr);
    EXPECT_EQ(m.player().playerName, "") << "no nick was taken";
}

// Three letters are the least: "AB" keeps OK off, and one more makes "ABC" and turns it on.
TEST(NickPanel, ShortNickKeepsOkOffWithItsTextDimmed) {
    MenusWorld m;
    NickPanelView nick(m, true);
    nick.Retype("AB");
    EXPECT_FALSE(nick.Ok()->interactable);
    EXPECT_FLOAT_EQ(nick.OkText()->color.a, 0.6f);
    EXPECT_FALSE(nick.Alert("RuleAlert")->IsActive) << "still typing: nothing to explain";
    m.app().Type("C");
    EXPECT_TRUE(nick.Ok()->interactable);
}

TEST(NickPanel, NicksTheServerWouldRefuseAreRefusedHereWithTheReason) {
    ScriptedServer server;
    MenusWorld m(server.BaseUrl());
    NickPanelView nick(m, true);
    struct Case {
        const char* what;
        std::string nick;
    };
    // The long nick has 17 letters where 16 are allowed. The two Greek letters look like a Latin A
    // and N, so only their code points tell them apart.
    const Case cases[] = {
        {"only spaces", "     "},
        {"seventeen letters", "ABCDEFGHIJKLMNOPQ"},
        {"a right-to-left mark",
         "\u200F"
         "ANNA"},
        {"an emoji", "ANNA\U0001F600"},
        {"Latin and Greek letters", "ANNA\u0391\u039D"},
        {"two spaces in a row", "JAN  KOWAL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        nick.Field()->SetText(c.nick);  // as pasted
        m.app().StepFrame();
        EXPECT_FALSE(nick.Ok()->interactable);
        // The greyed-out OK, pressed anyway: it says why instead of sending.
        ASSERT_TRUE(m.w.app.TapInactive("Screen/UI_NickPanel/Card/OkButton"));
        m.Advance(0.3);
        EXPECT_TRUE(nick.Alert("RuleAlert")->IsActive);
        EXPECT_FALSE(nick.Alert("RuleAlert")->alertMessageText->text.empty());
    }
    // Control characters never get into the field at all.
    nick.Field()->SetText(
        "ANN\x07"
        "A\n");
    // The control character and the line break are dropped and the four letters stay. The literal
    // is split in two because the A would otherwise be read as one more hex digit of the escape.
    EXPECT_EQ(nick.Field()->text(), "ANNA");
    // A request still on its way would be missing from the count, so the network is emptied first.
    m.w.Drain(1);
    EXPECT_EQ(server.SeenCount(), 0) << "nothing the server would refuse was sent";
    EXPECT_NE(m.app().TryFind("Screen/UI_NickPanel"), nullptr);
}

TEST(NickCheck, KnownRulesWithoutRefusingRealNames) {
    using NickCheck::Verdict;
    struct Case {
        std::string nick;
        Verdict verdict;
    };
    // Two letters are TooShort, 16 are Ok and 17 TooLong. Three blanks are long enough yet give
    // Spaces, and a blank at the end has a verdict apart from one at the start. Digits are fine in
    // "ИВАН-2", but "12345" has nothing else. Digits, the hyphen and the combining accent do not
    // count as a second script; a Latin A after the Cyrillic ИВАН does.
    const Case cases[] = {
        {"ŁUKASZ_92", Verdict::Ok},
        {"ΓΙΏΡΓΟΣ", Verdict::Ok},
        {"ИВАН-2", Verdict::Ok},
        {"JAN KOWALSKI", Verdict::Ok},
        {"JOSE\u0301", Verdict::Ok},  // an accent as a combining mark
        {"ABCDEFGHIJKLMNOP", Verdict::Ok},
        {"", Verdict::TooShort},
        {"AB", Verdict::TooShort},
        {"ABCDEFGHIJKLMNOPQ", Verdict::TooLong},
        {"   ", Verdict::Spaces},
        {" ANNA", Verdict::Spaces},
        {"ANNA ", Verdict::TrailingSpace},
        {"12345", Verdict::BadCharacters},
        {"ANNA\u202E", Verdict::BadCharacters},
        {"\xff\xfe"
         "ANNA",
         Verdict::BadCharacters},          // not UTF-8
        {"ИВАНA", Verdict::MixedScripts},  // the last letter is Latin
    };
    for (const Case& c : cases)
        EXPECT_EQ(NickCheck::Check(c.nick), c.verdict) << c.nick;
}

TEST(NickPanel, WithoutCloseButtonTheBackActionStillClosesIt) {
    MenusWorld m;
    NickPanelView nick(m, false);
    EXPECT_FALSE(m.app().IsActive("Screen/UI_NickPanel/Card/CloseButton"));
    nick.panel->OnBackAction();
    EXPECT_EQ(nick.continued, 1) << "the continuation runs first";
    // No time has passed since the first call, so the panel is still there to take a second one,
    // which must not run the continuation again.
    nick.panel->OnBackAction();
    m.Advance(0.5);
    EXPECT_EQ(nick.continued, 1) << "once";
    EXPECT_EQ(m.app().TryFind("Screen/UI_NickPanel"), nullptr);
}

// The proposal is the stored nick and not "PLAYER", and closing leaves the record as it was.
TEST(NickPanel, CloseButtonClosesAndAPlayersNickIsProposed) {
    MenusWorld m;
    m.player().playerName = "ZOFIA";
    NickPanelView nick(m, true);
    EXPECT_EQ(nick.Field()->text(), "ZOFIA");
    ASSERT_TRUE(m.Tap("UI_NickPanel/Card/CloseButton"));
    m.Advance(0.5);
    EXPECT_EQ(nick.continued, 1);
    EXPECT_EQ(m.app().TryFind("Screen/UI_NickPanel"), nullptr);
    EXPECT_EQ(m.player().playerName, "ZOFIA");
}

}  // namespace
}  // namespace velmora::test
