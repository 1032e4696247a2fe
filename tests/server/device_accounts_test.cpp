// Device accounts: the id follows from the device's secret and the server's key, the
// token is the one the production identity check accepts, and anything but a proper
// secret is refused.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/DeviceAccounts.h"
#include "server/Identity.h"

namespace velmora::server {
namespace {

using nlohmann::json;

// Both secrets are 64 characters long and differ only in the last one, so an id that ignored the
// end of the secret would make them collide.
const std::string kSecretA(64, 'a');
const std::string kSecretB = std::string(63, 'a') + "b";

// Parses with exceptions off: a reply that is not JSON comes back as a discarded value instead of
// throwing here. A wrong status is recorded and the test goes on.
json Ask(const DeviceAccounts& accounts, const std::string& body, int expectStatus = 200) {
    ServiceReply reply = accounts.Handle(0, body);
    EXPECT_EQ(reply.status, expectStatus) << body;
    return json::parse(reply.body, nullptr, false);
}

TEST(DeviceAccounts, TheSameSecretIsTheSameAccountAndItsTokenIsAccepted) {
    DeviceAccounts accounts("server key");
    json a = Ask(accounts, json{{"device_secret", kSecretA}}.dump());
    // The same body with a NUL byte after the JSON must still be accepted and lead to the same
    // account.
    json again = Ask(accounts, json{{"device_secret", kSecretA}}.dump() + std::string(1, '\0'));
    json b = Ask(accounts, json{{"device_secret", kSecretB}}.dump());
    // Stops here on a refusal, since converting a missing account_id to a string below would
    // throw.
    ASSERT_EQ(a["result"], 0);
    const std::string id = a["account_id"];
    EXPECT_EQ(id.size(), 20u);
    EXPECT_EQ(id[0], '8');
    EXPECT_EQ(again["account_id"], id);
    EXPECT_NE(b["account_id"], id);

    // Shares nothing with the accounts object but the key text, so the token must verify from the
    // key and id alone.
    TokenIdentity identity("server key");
    EXPECT_TRUE(identity.Verify(id, a["token"].get<std::string>()));
    EXPECT_FALSE(identity.Verify(b["account_id"], a["token"].get<std::string>()));
    // Another server's key makes other accounts.
    EXPECT_NE(DeviceAccounts("other key").AccountIdFor(kSecretA), id);
}

TEST(DeviceAccounts, AnythingButAProperSecretIsRefused) {
    DeviceAccounts accounts("server key");
    // The last body's secret is 62 letters plus a quote and a brace, 64 in all, so its length is
    // right and only its characters can get it refused.
    for (const std::string body :
         {std::string(""), std::string("not json"), std::string("[1,2]"), std::string("{}"),
          json{{"device_secret", 12}}.dump(), json{{"device_secret", std::string(63, 'a')}}.dump(),
          json{{"device_secret", std::string(64, 'A')}}.dump(),
          json{{"device_secret", std::string(65, 'a')}}.dump(),
          json{{"device_secret", std::string(62, 'a') + "\"}"}}.dump()}) {
        json reply = Ask(accounts, body, 400);
        EXPECT_EQ(reply["result"], -1) << body;
        EXPECT_FALSE(reply.contains("token"));
    }
    // This body is accepted when the first argument is 0, so the 400 comes from the 1.
    EXPECT_EQ(accounts.Handle(1, json{{"device_secret", kSecretA}}.dump()).status, 400);
}

}  // namespace
}  // namespace velmora::server
