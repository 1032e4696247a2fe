#include <gtest/gtest.h>

#include <map>

#include "ServerTestSupport.h"
#include "engine/core/Log.h"

namespace velmora::server::test {
namespace {

class AccountsDb : public ::testing::Test {
  protected:
    TestDatabase db;
    TestServer server{db.Url()};

    Reply Register(const std::string& id, const std::string& nick) {
        json body = Envelope(id);
        body["name"] = nick;
        return server.User(T::Register, body);
    }
    json Login(const std::string& id) { return server.User(T::Login, Envelope(id)).Json(); }
};

TEST_F(AccountsDb, UnknownAccountLogsInWithResultMinusOne) {
    Reply r = server.User(T::Login, Envelope("12"));
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.Json().value("result", 0), -1);
}

TEST_F(AccountsDb, RegisteredAccountLogsInWithEveryFieldTheGameReads) {
    Reply reg = Register("12", "Ala");
    ASSERT_EQ(reg.status, 200);
    EXPECT_GE(reg.Json().value("err_code", -99), 0);

    json login = Login("12");
    EXPECT_GE(login.value("result", 0), 0);
    EXPECT_EQ(login["name"], "Ala");
    for (const char* key : {"score", "gender", "avatar", "world", "level", "transitions"})
        EXPECT_TRUE(login[key].is_number_integer()) << key;
    // Never saved: any copy on the device is newer, so login merges nothing into it.
    EXPECT_EQ(login["date"], "1900-01-01 00:00:00");
}

TEST_F(AccountsDb, SavedProgressAvatarAndFacebookIdComeBackInLogin) {
    ASSERT_EQ(Register("12", "Ala").status, 200);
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
    ASSERT_GE(server.User(T::SaveProgress, SaveBody("12", 2, 1, 0, 300, "2025-01-01 10:00:00"))
                  .Json()
                  .value("result", 0),
              0);

    json richer = SaveBody("12", 2, 1, 0, 300, "2025-01-02 10:00:00");
    richer["cash"] = 999999;  // changed after signing
    json otherSalt = SaveBody("12", 5, 1, 0, 300, "2025-01-02 10:00:00", "NotOurSlt");
    json noHash = SaveBody("12", 5, 1, 0, 300, "2025-01-02 10:00:00");
    noHash["s"] = "";
    LogCapture log;
    for (const json& body : {richer, otherSalt, noHash}) {
        Reply r = server.User(T::SaveProgress, body);
        EXPECT_LT(r.Json().value("result", 0), 0) << body.dump();
    }
    EXPECT_EQ(log.Count("hash does not match"), 3);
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
    body["transitions"] = 7;
    EXPECT_GE(server.User(T::SaveProgress, body).Json().value("result", 0), 0);
    EXPECT_EQ(Login("12")["transitions"], 7);
}

TEST_F(AccountsDb, ChangesForAnAccountThatDoesNotExistAreRefused) {
    json avatar = Envelope("77");
    avatar["gender"] = 1;
    avatar["avatar"] = 2;
    EXPECT_LT(server.User(T::SaveProgress, SaveBody("77", 1, 1, 0, 10, "2025-01-01 00:00:00"))
                  .Json()
                  .value("result", 0),
              0);
    EXPECT_LT(server.User(T::SetAvatar, avatar).Json().value("result", 0), 0);
    EXPECT_EQ(Login("77").value("result", 0), -1);
}

TEST(AccountsSalt, TheSaltIsASetting) {
    TestDatabase db;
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
        EXPECT_EQ(r.status, 200) << c.nick;
        int code = r.Json().value("err_code", -99);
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
        Reply r = server.Post("/velmora.php?t=" + std::to_string(t), body);
        EXPECT_EQ(r.status, 400) << t << " " << body.substr(0, 80);
        json reply = r.Json();
        ASSERT_TRUE(reply.is_object()) << r.body;
        EXPECT_LT(reply.value("result", 0), 0) << body.substr(0, 80);
    }
    // Still serving, nothing changed.
    json login = Login("12");
    EXPECT_EQ(login["name"], "Ala");
    EXPECT_EQ(login["score"], 0);
}

// Stands in for the platform's token check: each account has one known token.
class KnownTokens : public IdentityCheck {
  public:
    bool Verify(const std::string& id, std::string_view token) const override {
        auto it = tokens_.find(id);
        return it != tokens_.end() && it->second == token;
    }
    std::map<std::string, std::string, std::less<>> tokens_{{"12", "token-of-12"}};
};

TEST(AccountsIdentity, TokenModeRefusesAnAccountIdWithoutItsToken) {
    TestDatabase db;
    TestServer server(
        db.Url(), [](ServerConfig& c) { c.identity = IdentityMode::Token; },
        std::make_unique<KnownTokens>());
    json reg = Envelope("12");
    reg["name"] = "Ala";
    const httplib::Headers none, wrong{{kIdentityHeader, "token-of-13"}},
        right{{kIdentityHeader, "token-of-12"}};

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

TEST(AccountsIdentity, ShippedTokenCheckIsKeyedBySecret) {
    TokenIdentity identity("secret-one");
    std::string token = TokenIdentity::TokenFor("secret-one", "12");
    EXPECT_TRUE(identity.Verify("12", token));
    EXPECT_FALSE(identity.Verify("13", token));
    EXPECT_FALSE(identity.Verify("12", TokenIdentity::TokenFor("secret-two", "12")));
    EXPECT_FALSE(identity.Verify("12", ""));
    EXPECT_FALSE(identity.Verify("12", token.substr(0, 63)));
}

}  // namespace
}  // namespace velmora::server::test
