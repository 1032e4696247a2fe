/*
 * Drives the account service mostly through HTTP requests to a running TestServer and reads the
 * effect back with a login, so each change is checked after a round trip through the database.
 * Some tests also reach into the server's store or run an operator command on its configuration,
 * to see that both act on the same accounts. The progress rules and the token check are tested on
 * their own as well, with the time handed in so that exact limits can be tried. Many tests are
 * sequences in which a later step depends on what an earlier one stored or refused.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <sstream>

#include "ServerTestSupport.h"
#include "engine/core/Log.h"
#include "server/Crypto.h"
#include "server/ProgressRules.h"
#include "server/ServerCommands.h"
#include "server/ServerLog.h"

namespace velmora::server::test {
namespace {

// Each test gets a new fixture object, and with it its own database and server, so ids such as
// "12" can be used again from test to test.
class AccountsDb : public ::testing::Test {
  protected:
    // Declared before the server, which takes its URL while being constructed. Members are
    // destroyed in reverse order, so the server is gone before its database.
    TestDatabase db;
    TestServer server{db.Url()};

    // Hands back the whole reply, because callers check the HTTP status as well as err_code.
    // Calling it again for an id that already has an account renames that account.
    Reply Register(const std::string& id, const std::string& nick) {
        json body = Envelope(id);
        body["name"] = nick;
        return server.User(T::Register, body);
    }
    // Gives only the parsed body. Tests that care about the status or the exact text call
    // server.User themselves.
    json Login(const std::string& id) { return server.User(T::Login, Envelope(id)).Json(); }
};

TEST_F(AccountsDb, UnknownAccountLogsInWithResultMinusOne) {
    Reply r = server.User(T::Login, Envelope("12"));
    EXPECT_EQ(r.status, 200);
    // An unknown account is an ordinary answer, status 200 with result -1. The default of 0 makes
    // a missing "result" fail here.
    EXPECT_EQ(r.Json().value("result", 0), -1);
}

TEST_F(AccountsDb, RegisteredAccountLogsInWithEveryFieldTheGameReads) {
    Reply reg = Register("12", "Ala");
    ASSERT_EQ(reg.status, 200);
    // The default -99 is below every accepted code, so an answer without err_code fails instead of
    // passing as success.
    EXPECT_GE(reg.Json().value("err_code", -99), 0);

    json login = Login("12");
    EXPECT_GE(login.value("result", 0), 0);
    EXPECT_EQ(login["name"], "Ala");
    // Indexing a key that is absent gives null, which is not an integer, so this catches missing
    // members as well as wrongly typed ones.
    for (const char* key : {"score", "gender", "avatar", "world", "level", "transitions"})
        EXPECT_TRUE(login[key].is_number_integer()) << key;
    // Never saved: any copy on the device is newer, so login merges nothing into it.
    EXPECT_EQ(login["date"], "1900-01-01 00:00:00");
}

TEST_F(AccountsDb, SavedProgressAvatarAndFacebookIdComeBackInLogin) {
    ASSERT_EQ(Register("12", "Ala").status, 200);
    // The numbers after the id are world, level, transitions and cash. What is saved as "cash"
    // comes back from login as "score", here 500.
    Reply save = server.User(T::SaveProgress, SaveBody("12", 3, 4, 2, 500, "2025-03-04 05:06:07"));
    EXPECT_EQ(save.status, 200);
    EXPECT_GE(save.Json().value("result", 0), 0);

    json avatar = Envelope("12");
    avatar["gender"] = 2;
    avatar["avatar"] = 5;
    EXPECT_GE(server.User(T::SetAvatar, avatar).Json().value("result", 0), 0);
    json facebook = Envelope("12");
    facebook["facebook_id"] = "10987654321";
    EXPECT_GE(server.User(T::SetFacebookId, facebook).Json().value("result", 0), 0);

    json login = Login("12");
    EXPECT_EQ(login["world"], 3);
    EXPECT_EQ(login["level"], 4);
    EXPECT_EQ(login["transitions"], 2);
    EXPECT_EQ(login["score"], 500);
    EXPECT_EQ(login["date"], "2025-03-04 05:06:07");
    EXPECT_EQ(login["gender"], 2);
    EXPECT_EQ(login["avatar"], 5);
    EXPECT_EQ(login["facebook_id"], "10987654321");
    EXPECT_EQ(login["name"], "Ala");
}

TEST_F(AccountsDb, ProgressWhoseHashDoesNotMatchIsRefusedLoggedAndNotStored) {
    ASSERT_EQ(Register("12", "Ala").status, 200);
    // This valid save is the state that must survive: 300 in cash, world 2, dated the first of
    // January. The three bad bodies below carry a later date, so storing any of them would change
    // the login.
    ASSERT_GE(server.User(T::SaveProgress, SaveBody("12", 2, 1, 0, 300, "2025-01-01 10:00:00"))
                  .Json()
                  .value("result", 0),
              0);

    json richer = SaveBody("12", 2, 1, 0, 300, "2025-01-02 10:00:00");
    richer["cash"] = 999999;  // changed after signing
    // Signed correctly but with another salt, so only the salt can make the hash differ.
    json otherSalt = SaveBody("12", 5, 1, 0, 300, "2025-01-02 10:00:00", "NotOurSlt");
    json noHash = SaveBody("12", 5, 1, 0, 300, "2025-01-02 10:00:00");
    noHash["s"] = "";
    LogCapture log;
    // The counter runs for the whole process and other tests add to it, so only the difference
    // means anything.
    const uint64_t refusedBefore = ServerLog::RefusedCount();
    for (const json& body : {richer, otherSalt, noHash}) {
        Reply r = server.User(T::SaveProgress, body);
        EXPECT_LT(r.Json().value("result", 0), 0) << body.dump();
    }
    // Counted each, written at most once a second.
    EXPECT_EQ(ServerLog::RefusedCount() - refusedBefore, 3u);
    // Three refusals within a second may share one line, so the test asks for at least one and
    // leaves the exact number to the counter.
    EXPECT_GE(log.Count("hash does not match"), 1);
    // A refusal may say that the hash did not match, but no captured line may contain the salt it
    // is made with.
    for (const auto& line : log.Lines())
        EXPECT_EQ(line.text.find(kDefaultIntegritySalt), std::string::npos) << line.text;

    json login = Login("12");
    EXPECT_EQ(login["score"], 300);
    EXPECT_EQ(login["world"], 2);
    EXPECT_EQ(login["date"], "2025-01-01 10:00:00");
}

TEST_F(AccountsDb, TransitionsAreNotSignedSoTheyMayChangeAlone) {
    ASSERT_EQ(Register("12", "Ala").status, 200);
    json body = SaveBody("12", 3, 4, 2, 500, "2025-03-04 05:06:07");
    // SaveBody made the hash while transitions was 2. The save is still accepted with 4, and 4 is
    // what gets stored.
    body["transitions"] = 4;
    EXPECT_GE(server.User(T::SaveProgress, body).Json().value("result", 0), 0);
    EXPECT_EQ(Login("12")["transitions"], 4);
}

// The hash authenticates nothing (its salt ships in the game), so the server believes
// only what story mode could have produced: anything else is refused, logged once, and
// its account kept out of the ranking until an operator clears it.
TEST_F(AccountsDb, ImplausibleProgressIsRefusedFlaggedAndUnranked) {
    const int64_t now = std::chrono::duration_cast<std::chrono::seconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // A date may run up to a day ahead of the server's clock. 23 and 25 hours stand an hour clear
    // of that limit on either side, so the time the test itself takes cannot tip the result.
    const std::string today = FormatUtc(now), soon = FormatUtc(now + 23 * 3600),
                      dayAfter = FormatUtc(now + 25 * 3600);
    struct Case {
        const char* what;
        int world, level, transitions, cash;
        std::string date;
    };
    // Each row breaks the rules in one respect and is signed properly by SaveBody, so the refusal
    // comes from the rules and not from the hash. The extreme integers check that the comparisons
    // hold at the ends of the range.
    const Case cases[] = {
        {"top of the ranking from nothing", 1, 1, 0, 2147483647, today},
        {"ten million for one level", 1, 1, 0, 10'000'000, today},
        {"world 0", 0, 1, 0, 100, today},
        {"negative world", -5, 1, 0, 100, today},
        {"lowest world", std::numeric_limits<int>::min(), 0, 0, 100, today},
        {"level past the world", 1, 25, 0, 100, today},
        {"negative level", 1, std::numeric_limits<int>::min(), 0, 100, today},
        {"too many transitions", 1, 1, 6, 100, today},
        {"dated 9999", 1, 1, 0, 100, "9999-12-31 23:59:59"},
        {"dated the day after tomorrow", 1, 1, 0, 100, dayAfter},
    };
    // This account saves plausible progress, dated 23 hours ahead, and is accepted. It is the one
    // that could be ranked, until its avatar gets it flagged further down.
    ASSERT_EQ(Register("1", "Honest").status, 200);
    ASSERT_GE(
        server.User(T::SaveProgress, SaveBody("1", 2, 3, 1, 5000, soon)).Json().value("result", -1),
        0);
    int n = 100;
    for (const auto& c : cases) {
        // Ids run from 101 to 110, a new account for each case, because a flag stays on an account
        // and would hide whether the next case raised its own.
        std::string id = std::to_string(++n);
        ASSERT_EQ(Register(id, "Cheat" + std::to_string(n)).status, 200);
        // Captured anew for each case, so the count below covers this account's two attempts and
        // nothing else.
        LogCapture log;
        for (int attempt = 0; attempt < 2; ++attempt) {
            json r = server
                         .User(T::SaveProgress,
                               SaveBody(id, c.world, c.level, c.transitions, c.cash, c.date))
                         .Json();
            EXPECT_EQ(r.value("err_code", 0), RefusalCode::kImplausible) << c.what;
        }
        EXPECT_EQ(log.Count("flagged"), 1) << c.what;  // once, not per attempt
        // Refused progress leaves the new account at its starting score, so nothing of the save
        // was kept.
        EXPECT_EQ(Login(id)["score"], 0) << c.what;
    }
    json avatar = Envelope("1");
    avatar["gender"] = 1;
    // An impossible avatar flags the account just as impossible progress does. That puts "Honest"
    // among the flagged too.
    avatar["avatar"] = std::numeric_limits<int>::max();
    EXPECT_EQ(server.User(T::SetAvatar, avatar).Json().value("err_code", 0),
              RefusalCode::kImplausible);

    auto& store = server.App().Store();
    // The ten cases and the avatar make 11 flagged accounts. An account refused twice is listed
    // once.
    EXPECT_EQ(store.Flagged().size(), std::size(cases) + 1);
    EXPECT_TRUE(store.Top(100).empty());  // every one of them flagged
    // "Honest" still holds 5000, yet a flagged account is not counted as being ahead of anyone.
    EXPECT_EQ(store.CountAhead(0, ""), 0);

    // The command gets the running server's configuration and so works on the same database. The
    // store used above sees its effect without a restart.
    ServerConfig command = server.Config();
    command.command = {"accounts", "flagged"};
    std::ostringstream out, err;
    ASSERT_EQ(RunServerCommand(command, out, err), 0) << err.str();
    // The listing puts the account id and the reason on one line with a tab between them.
    EXPECT_NE(out.str().find("1\tavatar"), std::string::npos) << out.str();
    command.command = {"accounts", "clear", "1"};
    ASSERT_EQ(RunServerCommand(command, out, err), 0) << err.str();
    // Clearing the flag brings the account back with its nick and its 5000, so a flag hides an
    // account from the ranking without touching what it has saved.
    EXPECT_EQ(store.Top(1).at(0).nick, "Honest");
    EXPECT_EQ(store.Top(1).at(0).money, 5000);
}

// What the rules allow, at their edges.
TEST(ProgressRules, PlausibleSavesAtTheEdges) {
    ProgressRules rules;
    Account before;
    before.world = 3;
    before.level = 10;
    before.money = 1000;
    const std::string now = "2026-06-01 12:00:00";
    // Returns the reason a save is implausible, or an empty string if it is acceptable. Each call
    // is judged against the same earlier account (world 3, level 10, money 1000) and the same
    // fixed time.
    auto save = [&](int world, int level, int transitions, int64_t money, std::string date) {
        Progress p{world, level, transitions, static_cast<int>(money), std::move(date)};
        return ImplausibleProgress(rules, before, p, now);
    };
    const int64_t oneGame = rules.maxWinPerGame;
    // The most that can be gained without moving up a level: one game more than the allowed
    // transitions, each won at the maximum. With 5 transitions that would be 6 games.
    const int64_t sameLevel = (rules.maxTransitions + 1) * oneGame;
    EXPECT_EQ(save(3, 10, 5, 1000 + sameLevel, now), "");
    // One unit of money above the limit is enough to be refused.
    EXPECT_NE(save(3, 10, 5, 1000 + sameLevel + 1, now), "");
    // A level further allows as many games again; money may fall, progress go back.
    EXPECT_EQ(save(3, 11, 0, 1000 + sameLevel + rules.maxTransitions * oneGame, now), "");
    EXPECT_EQ(save(1, 0, 0, 0, now), "");
    // Level 24 in the last world is the furthest point allowed. Level 25 is refused in the server
    // test above, and a world past the last one is refused on the next line.
    EXPECT_EQ(save(rules.maxWorld, 24, 0, 1000, now), "");
    EXPECT_NE(save(rules.maxWorld + 1, 0, 0, 1000, now), "");
    // Exactly 24 hours ahead is still accepted, and one second more is not.
    EXPECT_EQ(save(3, 10, 0, 1000, "2026-06-02 12:00:00"), "");
    EXPECT_NE(save(3, 10, 0, 1000, "2026-06-02 12:00:01"), "");
    EXPECT_TRUE(PlausibleAvatar(rules, 2, rules.maxAvatar));
    EXPECT_FALSE(PlausibleAvatar(rules, 2, rules.maxAvatar + 1));
    EXPECT_FALSE(PlausibleAvatar(rules, 1, -1));
}

TEST_F(AccountsDb, ALookAlikeOfATakenNickIsTaken) {
    // Both nicks must really be created, or the refusals below would prove nothing. Account 3
    // stays without a nick until the last line, because every earlier attempt is refused.
    ASSERT_GE(Register("1", "COKE").Json().value("err_code", -99), 0);
    ASSERT_GE(Register("2", "Tom").Json().value("err_code", -99), 0);
    EXPECT_EQ(Register("3", "\xd0\xa1\xd0\x9e\xd0\x9a\xd0\x95").Json()["err_code"],
              RefusalCode::kNickTaken);  // Cyrillic
    EXPECT_EQ(Register("3", "c0ke").Json()["err_code"], RefusalCode::kNickTaken);
    // Mixing scripts in one nick is refused as not allowed, although it also looks like the taken
    // one. The code shows which rule answered.
    EXPECT_EQ(Register("3", "C\xd0\x9eKE").Json()["err_code"],
              RefusalCode::kNickNotAllowed);  // two scripts
    // Only look-alikes clash. A nick that merely begins with a taken one, "Tomek" after "Tom", is
    // free.
    EXPECT_GE(Register("3", "Tomek").Json().value("err_code", -99), 0);
}

// Keys stored before look-alikes were compared are made again once; two stored nicks
// that now share a key both stay, the later one with its old key.
TEST_F(AccountsDb, StoredNickKeysAreMadeAgainOnce) {
    // Going straight to the store lets the test supply the old keys by hand. Registering through
    // the server would compute the current ones.
    auto& store = server.App().Store();
    const char* date = "2025-01-01 00:00:00";
    // As an older server stored them: case-folded only.
    ASSERT_EQ(store.Register("50", "COKE", "coke", date), RegisterOutcome::Created);
    ASSERT_EQ(store.Register("51", "C0KE", "c0ke", date), RegisterOutcome::Created);
    ASSERT_EQ(store.Register("52", "B0B", "b0b", date), RegisterOutcome::Created);
    // A version above the current one makes the store treat its keys as outdated. The second call
    // passes the same version and finds nothing left to do.
    const int next = NickRules::kKeyVersion + 1;
    EXPECT_EQ(store.Rekey(next, NickRules::Key), 1);  // "B0B"; "C0KE" would be "COKE"'s
    EXPECT_EQ(store.Rekey(next, NickRules::Key), 0);  // once
    // "B0B" now has the key that "Bob" gets, so the new nick is refused. Before the keys were made
    // again, "b0b" and "bob" would not have met.
    EXPECT_EQ(store.Register("53", "Bob", NickRules::Key("Bob"), date), RegisterOutcome::NickTaken);
    // "COKE" kept its key through the change, so it still blocks its own other spellings.
    EXPECT_EQ(store.Register("53", "coke", NickRules::Key("coke"), date),
              RegisterOutcome::NickTaken);
}

// The login answer is written out by hand; it must be the very text a JSON library
// writes for the same members, whatever the texts hold.
TEST_F(AccountsDb, LoginAnswerIsTheJsonOfTheAccount) {
    ASSERT_EQ(Register("12", "Żółw_99").status, 200);
    json fb = Envelope("12");
    // Holds what a JSON writer has to treat specially: a quote, a backslash, a newline, a control
    // character and a letter outside ASCII.
    fb["facebook_id"] = "q\"uote\\back\nline\x01 \xc5\xbc";
    ASSERT_EQ(server.User(T::SetFacebookId, fb).status, 200);
    ASSERT_EQ(
        server.User(T::SaveProgress, SaveBody("12", 2, 3, 1, 1234, "2025-02-03 04:05:06")).status,
        200);
    // Compared as text and not as parsed JSON, so the order of members, the spacing and the
    // escapes all count. Gender and avatar were never set here and show their starting value of 1.
    json expected = {{"result", 0},       {"err_code", 0},   {"facebook_id", fb["facebook_id"]},
                     {"name", "Żółw_99"}, {"score", 1234},   {"gender", 1},
                     {"avatar", 1},       {"world", 2},      {"level", 3},
                     {"transitions", 1},  {"device_id", ""}, {"date", "2025-02-03 04:05:06"},
                     {"version", 1}};
    EXPECT_EQ(server.User(T::Login, Envelope("12")).body, expected.dump());
}

TEST_F(AccountsDb, ChangesForAnAccountThatDoesNotExistAreRefused) {
    json avatar = Envelope("77");
    avatar["gender"] = 1;
    avatar["avatar"] = 2;
    // The body is well formed and properly signed, so the missing account is the only reason to
    // refuse it.
    EXPECT_LT(server.User(T::SaveProgress, SaveBody("77", 1, 1, 0, 10, "2025-01-01 00:00:00"))
                  .Json()
                  .value("result", 0),
              0);
    EXPECT_LT(server.User(T::SetAvatar, avatar).Json().value("result", 0), 0);
    // Still unknown afterwards: a refused change must not create the account on the way.
    EXPECT_EQ(Login("77").value("result", 0), -1);
}

TEST(AccountsSalt, TheSaltIsASetting) {
    TestDatabase db;
    // The callback changes the configuration before the server starts. The two saves below differ
    // only in the salt they are signed with, so the setting alone decides which is accepted.
    TestServer server(db.Url(), [](ServerConfig& c) { c.salt = "Other9chr"; });
    json reg = Envelope("5");
    reg["name"] = "Bolek";
    ASSERT_EQ(server.User(T::Register, reg).status, 200);
    EXPECT_LT(server.User(T::SaveProgress, SaveBody("5", 1, 2, 0, 40, "2025-01-01 00:00:00"))
                  .Json()
                  .value("result", 0),
              0);
    EXPECT_GE(
        server.User(T::SaveProgress, SaveBody("5", 1, 2, 0, 40, "2025-01-01 00:00:00", "Other9chr"))
            .Json()
            .value("result", 0),
        0);
}

// Register's err_code: 0 or more created (or renamed), -1 not allowed, -2 taken.
TEST_F(AccountsDb, NickRulesAnswerTheRegistrationCodes) {
    struct Case {
        std::string id, nick;
        int errCode;
    };
    // The rows run in order on one database and build on each other. Account 2 is refused "ALA"
    // and then gets "ała", which is why "Ała" is taken for account 3, and "ala" is free for
    // account 4 only after account 1 has become "Alicja". Moving a row can change the expected
    // codes.
    const Case cases[] = {
        {"1", "Ala", 0},
        {"2", "ALA", -2},  // taken, whatever the case
        {"2", "ała", 0},   // another letter, another nick
        {"3", "Ała", -2},  // folded like "ała"
        {"3", "al", -1},   // too short
        {"3", "Seventeen_chars_x", -1},
        {"3", "two  spaces", -1},
        {"3", "<script>", -1},
        {"3", "FuckFace", -1},    // English list, any case
        {"3", "k.u.r.w.a", -1},   // Polish list, separators do not hide it
        {"3", "ПростоСука", -1},  // Russian list
        {"3", "huj 2", -1},       // a short word on its own...
        {"3", "Ahuja", 0},        // ...but not inside a name
        {"1", "Ala", 0},          // the same account again: a lost reply retried
        {"1", "Alicja", 0},       // a rename frees the old nick...
        {"4", "ala", 0},          // ...for somebody else
    };
    for (const auto& c : cases) {
        Reply r = Register(c.id, c.nick);
        // A refused nick is a normal answer with status 200. Only a malformed request gets 400.
        EXPECT_EQ(r.status, 200) << c.nick;
        int code = r.Json().value("err_code", -99);
        // Any code from 0 up means success, so only the refusals are compared exactly.
        if (c.errCode >= 0) {
            EXPECT_GE(code, 0) << c.nick;
        } else {
            EXPECT_EQ(code, c.errCode) << c.nick;
        }
    }
    EXPECT_EQ(Login("1")["name"], "Alicja");
    EXPECT_EQ(Login("4")["name"], "ala");
}

TEST_F(AccountsDb, MalformedRequestsGetANegativeResultAndHttp400) {
    ASSERT_EQ(Register("12", "Ala").status, 200);
    // Over the 16 KiB limit.
    const std::string big =
        "{\"google_id\":\"12\",\"ios\":0,\"name\":\"" + std::string(17 * 1024, 'a') + "\"}";
    // Account 12 exists, so no row fails for want of an account. The 16000 brackets stay under the
    // 16384-byte limit and therefore test nesting, not size. The cash of 4294967296 is 2^32, which
    // would become 0 if cut to 32 bits. The single NUL byte needs its length given, or the string
    // would be empty.
    const std::pair<int, std::string> cases[] = {
        {T::Login, "not json"},
        {T::Login, "[1,2]"},
        {T::Login, "{\"google_id\":12,\"ios\":0}"},
        {T::Login, "{\"google_id\":\"12 OR 1=1\",\"ios\":0}"},
        {T::Login, "{\"google_id\":\"\",\"ios\":0}"},
        {T::Login, "{\"ios\":0}"},
        {T::Login, "{\"google_id\":\"12\",\"ios\":\"0\"}"},
        {T::Login, "{\"google_id\":\"12\",\"ios\":0}trailing"},
        {T::Login, std::string("\0", 1)},
        {T::Login, std::string(8000, '[') + std::string(8000, ']')},
        {T::Register, "{\"google_id\":\"12\",\"ios\":0,\"name\":7}"},
        {T::Register, big},
        {T::SaveProgress,
         "{\"google_id\":\"12\",\"ios\":0,\"world\":\"3\",\"level\":1,"
         "\"transitions\":0,\"cash\":5,\"date\":\"2025-01-01 00:00:00\","
         "\"s\":\"x\"}"},
        {T::SaveProgress,
         "{\"google_id\":\"12\",\"ios\":0,\"world\":3.5,\"level\":1,"
         "\"transitions\":0,\"cash\":5,\"date\":\"2025-01-01 00:00:00\","
         "\"s\":\"x\"}"},
        {T::SaveProgress,
         "{\"google_id\":\"12\",\"ios\":0,\"world\":3,\"level\":1,"
         "\"transitions\":0,\"cash\":-5,\"date\":\"2025-01-01 00:00:00\","
         "\"s\":\"x\"}"},
        {T::SaveProgress,
         "{\"google_id\":\"12\",\"ios\":0,\"world\":3,\"level\":1,"
         "\"transitions\":0,\"cash\":4294967296,"
         "\"date\":\"2025-01-01 00:00:00\",\"s\":\"x\"}"},
        {T::SaveProgress,
         "{\"google_id\":\"12\",\"ios\":0,\"world\":3,\"level\":1,"
         "\"transitions\":0,\"cash\":5,\"date\":\"01/02/2025\",\"s\":\"x\"}"},
        {T::SetAvatar, "{\"google_id\":\"12\",\"ios\":0,\"gender\":3,\"avatar\":1}"},
        {T::SetAvatar, "{\"google_id\":\"12\",\"ios\":0,\"gender\":1}"},
        {T::GetRankingPosition, "{\"google_id\":\"12\",\"ios\":0,\"name\":\"Ala\",\"score\":null}"},
        {T::SetFacebookId, "{\"google_id\":\"12\",\"ios\":0,\"facebook_id\":[]}"},
        {3, "{\"google_id\":\"12\",\"ios\":0}"},                    // no such operation
        {2, "{\"google_id\":\"12\",\"ios\":0,\"money\":1000000}"},  // clients may not set money
    };
    for (const auto& [t, body] : cases) {
        // Posted as raw text, because several of these bodies are not JSON and could not be passed
        // to server.User.
        Reply r = server.Post("/velmora.php?t=" + std::to_string(t), body);
        EXPECT_EQ(r.status, 400) << t << " " << body.substr(0, 80);
        json reply = r.Json();
        // Even a body that cannot be parsed is answered with a JSON object. Reading a member of
        // anything else would throw, so this check stops the test first.
        ASSERT_TRUE(reply.is_object()) << r.body;
        EXPECT_LT(reply.value("result", 0), 0) << body.substr(0, 80);
    }
    // Still serving, nothing changed.
    json login = Login("12");
    // The rows include a registration for account 12 and several saves, so an unchanged name and
    // score show that none was partly applied.
    EXPECT_EQ(login["name"], "Ala");
    EXPECT_EQ(login["score"], 0);
}

// Stands in for the platform's token check: each account has one known token.
class KnownTokens : public IdentityCheck {
  public:
    // An id that is not in the map fails in the same way as a wrong token.
    bool Verify(const std::string& id, std::string_view token) const override {
        auto it = tokens_.find(id);
        return it != tokens_.end() && it->second == token;
    }
    std::map<std::string, std::string, std::less<>> tokens_{{"12", "token-of-12"}};
};

TEST(AccountsIdentity, TokenModeRefusesAnAccountIdWithoutItsToken) {
    TestDatabase db;
    // The check is handed over to the server, which asks it in place of the shipped one.
    TestServer server(
        db.Url(), [](ServerConfig& c) { c.identity = IdentityMode::Token; },
        std::make_unique<KnownTokens>());
    json reg = Envelope("12");
    reg["name"] = "Ala";
    // The wrong token belongs to account 13, so a token has to match the id in the request and not
    // merely be present.
    const httplib::Headers none, wrong{{kIdentityHeader, "token-of-13"}},
        right{{kIdentityHeader, "token-of-12"}};

    // Both attempts must stop before the account is created. The same registration then succeeds
    // with the right token.
    for (const auto* headers : {&none, &wrong}) {
        Reply r = server.User(T::Register, reg, *headers);
        EXPECT_EQ(r.status, 403);
        EXPECT_LT(r.Json().value("result", 0), 0);
    }
    EXPECT_GE(server.User(T::Register, reg, right).Json().value("err_code", -99), 0);
    EXPECT_EQ(server.User(T::Login, Envelope("12"), right).Json()["name"], "Ala");
    EXPECT_EQ(server.User(T::Login, Envelope("12"), wrong).status, 403);
    // The list is public.
    EXPECT_EQ(server.Post("/velmora.php?t=4", std::string("\0", 1)).status, 200);
}

TEST(AccountsIdentity, ShippedTokenCheckIsKeyedBySecretAndTime) {
    const std::string secret(32, 'k');
    int64_t now = 1'800'000'000;
    constexpr int64_t kDay = 24 * 3600;
    // The clock is a callback that reads the local variable, so the test moves time by changing
    // "now". Tokens last 30 days here.
    TokenIdentity identity(secret, nullptr, 30 * kDay, [&] { return now; });
    std::string token = TokenIdentity::TokenFor(secret, "12", now);
    EXPECT_TRUE(identity.Verify("12", token));
    EXPECT_EQ(identity.Renewal("12", token), "");  // fresh: nothing to renew
    // The expired token is exactly 30 days old, so a token is already dead at the moment its age
    // reaches the lifetime. The cut and restamped ones show that the time in front of the dot is
    // covered by the signature.
    const std::string refused[] = {
        TokenIdentity::TokenFor(std::string(32, 'x'), "12", now),  // another key
        TokenIdentity::TokenFor(secret, "13", now),                // another account
        TokenIdentity::TokenFor(secret, "12", now + kDay),         // from the future
        TokenIdentity::TokenFor(secret, "12", now - 30 * kDay),    // expired this second
        token.substr(0, token.size() - 1),
        token.substr(token.find('.')),
        std::to_string(now + 1) + token.substr(token.find('.')),  // a stamp it was not made for
        HmacSha256Hex(secret, "12"),                              // the old kind, no expiry
        "",
        ".",
    };
    for (const auto& bad : refused)
        EXPECT_FALSE(identity.Verify("12", bad)) << bad;

    // Used when two days old, still good and renewed: the new one is good for 30 days
    // from now.
    now += 2 * kDay;
    EXPECT_TRUE(identity.Verify("12", token));
    std::string renewed = identity.Renewal("12", token);
    ASSERT_FALSE(renewed.empty());
    // The clock is now 31 days past the start. The first token is 31 days old and has expired,
    // while the renewed one is 29 days old and still good.
    now += 29 * kDay;
    EXPECT_FALSE(identity.Verify("12", token));
    EXPECT_TRUE(identity.Verify("12", renewed));
}

// Token mode with the shipped check, on both stores: expiry, renewal in the answer's
// header, and revocation by the operator's command.
class TokensDb : public ::testing::Test {
  protected:
    // The server under test runs on the real clock, so tokens here are stamped relative to it.
    static int64_t Now() {
        return std::chrono::duration_cast<std::chrono::seconds>(
                   std::chrono::system_clock::now().time_since_epoch())
            .count();
    }
    // Makes the header for account 12 with a token stamped at any chosen time, which lets a test
    // have an old token without waiting.
    httplib::Headers TokenIssued(int64_t at) const {
        return {{kIdentityHeader, TokenIdentity::TokenFor(secret, "12", at)}};
    }
    // The secret has to stand before the server, whose configuration callback reads it during
    // construction. Declared later, it would be read before it exists.
    const std::string secret = "a-key-of-at-least-thirty-two-bytes";
    TestDatabase db;
    TestServer server{db.Url(), [this](ServerConfig& c) {
                          c.identity = IdentityMode::Token;
                          c.identitySecret = secret;
                      }};
};

TEST_F(TokensDb, ExpiredAndRevokedTokensAreRefusedAndUsedOnesRenewed) {
    json reg = Envelope("12");
    reg["name"] = "Ala";
    ASSERT_GE(server.User(T::Register, reg, TokenIssued(Now())).Json().value("err_code", -99), 0);
    EXPECT_EQ(server.User(T::Login, Envelope("12"), TokenIssued(Now() - 31 * 24 * 3600)).status,
              403);

    // A two-day-old token is answered with a renewed one.
    httplib::Client client("127.0.0.1", server.Port());
    auto old = client.Post("/velmora.php?t=1", TokenIssued(Now() - 2 * 24 * 3600),
                           Envelope("12").dump(), "application/json");
    ASSERT_TRUE(old);
    EXPECT_EQ(old->status, 200);
    // A missing header reads as an empty string, which the next line catches.
    std::string renewed = old->get_header_value(kIdentityHeader);
    ASSERT_FALSE(renewed.empty());
    EXPECT_EQ(server.User(T::Login, Envelope("12"), {{kIdentityHeader, renewed}}).status, 200);

    ServerConfig command = server.Config();
    command.command = {"tokens", "revoke", "12"};
    std::ostringstream out, err;
    ASSERT_EQ(RunServerCommand(command, out, err), 0) << err.str();
    // Revocation reaches the running server at once and covers tokens already given out, the
    // renewed one as well as one stamped about now.
    for (const auto& headers : {TokenIssued(Now()), httplib::Headers{{kIdentityHeader, renewed}}})
        EXPECT_EQ(server.User(T::Login, Envelope("12"), headers).status, 403);
    // Signing in again gives a token made after the revocation.
    EXPECT_EQ(server.User(T::Login, Envelope("12"), TokenIssued(Now() + 2)).status, 200);

    command.command = {"tokens", "revoke", "99"};
    // No account 99 exists, and the command reports that with exit code 1.
    EXPECT_EQ(RunServerCommand(command, out, err), 1);
}

}  // namespace
}  // namespace velmora::server::test
