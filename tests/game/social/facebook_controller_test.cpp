// The social layer's handling of what the network gives it: Graph answers without
// "data", duplicate ids, friends without pictures, failing requests, and photo
// addresses that fail, hang or answer with something that is not a picture.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <thread>

#include "engine/ui/RuntimePictures.h"
#include "game/common/Events.h"
#include "game/social/FacebookController.h"
#include "game/social/FacebookPhotosDownloader.h"
#include "support/ScriptedSocialSdk.h"
#include "support/TestApp.h"

namespace velmora::test {
namespace {

using nlohmann::json;

// The smallest PNG header the picture check accepts: signature and a 2 × 2 IHDR.
std::string TinyPng() {
    const unsigned char bytes[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0,
                                   13,   'I', 'H', 'D', 'R',  0,    0,    0,    2, 0, 0,
                                   0,    2,   8,   6,   0,    0,    0,    0,    0, 0, 0};
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

// Photos on loopback: one good, one failing, one that is a web page, one that hangs.
class PhotoServer {
  public:
    PhotoServer() {
        server_.Get("/ok.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits["ok"];
            res.set_content(TinyPng(), "image/png");
        });
        server_.Get("/fail.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits["fail"];
            res.status = 500;
        });
        server_.Get("/page.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits["page"];
            res.set_content("<html>not found</html>", "text/html");
        });
        server_.Get("/hang.png", [this](const httplib::Request&, httplib::Response& res) {
            ++hits["hang"];
            for (int i = 0; i < 100 && !stopping_; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            res.set_content(TinyPng(), "image/png");
        });
        server_.new_task_queue = [] { return new httplib::ThreadPool(8); };
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running())
            std::this_thread::yield();
    }
    ~PhotoServer() {
        stopping_ = true;
        server_.stop();
        thread_.join();
    }
    std::string Url(const std::string& name) const {
        return "http://127.0.0.1:" + std::to_string(port_) + "/" + name + ".png";
    }
    std::map<std::string, std::atomic<int>> hits;

  private:
    httplib::Server server_;
    std::atomic<bool> stopping_{false};
    int port_ = 0;
    std::thread thread_;
};

json User(const std::string& id, const std::string& name, const std::string& url) {
    json user = {{"id", id}, {"name", name}};
    if (!url.empty())
        user["picture"] = {{"data", {{"url", url}}}};
    return user;
}

class FacebookControllerTest : public ::testing::Test {
  protected:
    FacebookControllerTest() {
        FacebookController::SetSdkFactory([this] { return std::make_unique<ScriptedSdk>(script); });
        subs.push_back(
            Events::Base::OnFacebookLogin.Subscribe([this](bool ok) { logins.push_back(ok); }));
        subs.push_back(Events::Base::OnFacebookFriendsReceived.Subscribe(
            [this](const std::vector<std::string>&) { ++received; }));
        subs.push_back(Events::Base::OnFacebookFriendsDownloadedCompleted.Subscribe(
            [this](const std::vector<FacebookUser>&) { ++completed; }));
        script.answers[FacebookController::kMePath] = {{"", User("me-1", "Ana Lopez", "")}};
    }
    ~FacebookControllerTest() override { FacebookController::SetSdkFactory({}); }

    void Friends(json answer) {
        script.answers[FacebookController::kFriendsPath] = {{"", std::move(answer)}};
    }
    FacebookController* Start() {
        auto* c = FacebookController::Instance();
        c->retryDelaySeconds = 0.5f;
        FacebookPhotosDownloader::Instance()->timeouts = {1.0, 0.5};
        return c;
    }
    // Frames, waiting on the photo transfers in between (never a fixed sleep).
    bool PumpUntil(const std::function<bool()>& done, double limitSeconds = 8) {
        auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<int>(limitSeconds * 1000));
        while (!done()) {
            if (std::chrono::steady_clock::now() > end)
                return false;
            app.StepFrame();
            if (auto* d = FacebookPhotosDownloader::Instance())
                d->WaitForNetwork(0.01);
        }
        return true;
    }

    TestApp app;
    ScriptedSdk::Script script;
    std::vector<Subscription> subs;
    std::vector<bool> logins;
    int received = 0, completed = 0;
};

TEST_F(FacebookControllerTest, LoggedInStartAnnouncesTheLoginAndReadsEverything) {
    Friends({{"data", json::array({User("f1", "Bo", ""), User("f2", "Cy", "")})}});
    auto* c = Start();
    ASSERT_TRUE(PumpUntil([&] { return c->IsFriendsListDownloaded(); }));
    ASSERT_FALSE(logins.empty());
    EXPECT_TRUE(logins.front());
    EXPECT_EQ(c->FacebookUserID(), "me-1");
    EXPECT_EQ(c->GetCurrentUser().userName, "Ana Lopez");
    // Friends without a picture address are logged, never downloaded, and count as
    // settled, so the list completes.
    EXPECT_EQ(c->FriendsCount(), 2);
    EXPECT_EQ(c->FindUserWithId("f1")->userPhotoUrl, "");
    EXPECT_FALSE(c->GetFriendPhoto("f1"));
    EXPECT_EQ(completed, 1);
    // The start asks more than once; the in-flight mark and the id check keep one copy.
    EXPECT_EQ(c->friends, (std::vector<std::string>{"f1", "f2"}));
}

TEST_F(FacebookControllerTest, LoggedOutHasNoIdUntilLogin) {
    script.loggedIn = false;
    auto* c = Start();
    app.Advance(0.5);
    EXPECT_EQ(c->FacebookUserID(), "");
    EXPECT_TRUE(logins.empty());
    EXPECT_EQ(script.asked[FacebookController::kFriendsPath], 0);
    c->LogInUser();  // the scripted SDK stays logged out
    app.Advance(0.2);
    EXPECT_EQ(logins, std::vector<bool>{false});
}

TEST_F(FacebookControllerTest, GraphAnswersWithoutDataOrWithDuplicates) {
    // No "data": nothing added, nothing announced, the empty list completes.
    Friends({{"paging", json::object()}});
    auto* c = Start();
    ASSERT_TRUE(PumpUntil([&] { return c->IsFriendsListDownloaded(); }));
    EXPECT_EQ(c->FriendsCount(), 0);
    app.Advance(0.3);  // the start's further requests settle too
    EXPECT_EQ(received, 0);

    // 100 entries, two with one id: 99 friends; a later answer only adds new ids.
    json data = json::array();
    for (int i = 0; i < 99; ++i)
        data.push_back(User("id" + std::to_string(i), "F" + std::to_string(i), ""));
    data.push_back(User("id7", "Copy", ""));
    Friends({{"data", data}});
    c->RefreshFriendsList();
    ASSERT_TRUE(PumpUntil([&] { return received > 0; }));
    EXPECT_EQ(c->FriendsCount(), 99);
    EXPECT_EQ(c->FindUserWithId("id7")->userName, "F7");
    // Entries that are not users, or have no id, are skipped.
    Friends({{"data", json::array({42, "x", json::object(), User("new", "N", "")})}});
    c->RefreshFriendsList();
    ASSERT_TRUE(PumpUntil([&] { return received > 1; }));
    EXPECT_EQ(c->FriendsCount(), 100);
}

TEST_F(FacebookControllerTest, AFailedFriendsRequestLetsTheNextOneGo) {
    script.answers[FacebookController::kFriendsPath] = {
        {"(#4) Application request limit reached", json::object()}};
    auto* c = Start();
    app.Advance(0.3);
    ASSERT_GE(script.asked[FacebookController::kFriendsPath], 1);
    EXPECT_FALSE(c->isFriendsListDownloading);
    EXPECT_FALSE(c->IsFriendsListDownloaded());
    Friends({{"data", json::array({User("f1", "Bo", "")})}});
    c->RefreshFriendsList();
    ASSERT_TRUE(PumpUntil([&] { return c->IsFriendsListDownloaded(); }));
    EXPECT_EQ(c->FriendsCount(), 1);
}

TEST_F(FacebookControllerTest, PhotosThatFailHangOrAreNoPicturesAreRetriedABoundedNumberOfTimes) {
    PhotoServer photos;
    Friends({{"data", json::array({User("ok", "Ok", photos.Url("ok")),
                                   User("fail", "Fail", photos.Url("fail")),
                                   User("page", "Page", photos.Url("page")),
                                   User("hang", "Hang", photos.Url("hang"))})}});
    std::vector<std::string> arrived;
    subs.push_back(Events::Base::OnFacebookFriendInitialized.Subscribe(
        [&](const FacebookUser& u) { arrived.push_back(u.userId); }));
    auto* c = Start();
    // Frames keep coming while the photos are fetched: nothing waits for them.
    int framesBefore = 0;
    ASSERT_TRUE(PumpUntil(
        [&] {
            ++framesBefore;
            return c->IsFriendsListDownloaded();
        },
        90));  // wall seconds: the retries wait in game time, which a loaded machine steps slowly
    EXPECT_GT(framesBefore, 10);
    EXPECT_EQ(arrived, std::vector<std::string>{"ok"});
    EXPECT_TRUE(c->GetFriendPhoto("ok"));
    for (const char* broken : {"fail", "page", "hang"}) {
        EXPECT_EQ(photos.hits[broken], c->maxPhotoAttempts) << broken;
        EXPECT_FALSE(c->FindUserWithId(broken)->photoDownloaded) << broken;
        EXPECT_FALSE(c->GetFriendPhoto(broken)) << broken;
    }
    EXPECT_EQ(photos.hits["ok"], 1);
    EXPECT_EQ(completed, 1);
}

TEST(RuntimePicturesTest, OnlyPicturesWithAPlausibleSizeAreTaken) {
    EXPECT_TRUE(RuntimePictures::Add("t/png", TinyPng()));
    EXPECT_EQ(RuntimePictures::Size("t/png")->x, 2);
    const std::string jpeg("\xFF\xD8\xFF\xE0\x00\x04\x00\x00\xFF\xC0\x00\x11\x08\x00\x30\x00\x40",
                           17);
    EXPECT_TRUE(RuntimePictures::Add("t/jpg", jpeg));
    EXPECT_EQ(RuntimePictures::Size("t/jpg")->x, 64);
    EXPECT_EQ(RuntimePictures::Size("t/jpg")->y, 48);
    for (const std::string& bad : {std::string(), std::string("<html>"), TinyPng().substr(0, 20),
                                   std::string("\xFF\xD8\xFF\xE0\x00\x01", 6)}) {
        EXPECT_FALSE(RuntimePictures::Add("t/bad", bad));
        EXPECT_FALSE(RuntimePictures::Has("t/bad"));
    }
    std::string huge = TinyPng();
    huge[16] = 0x7f;  // a width of two billion pixels
    EXPECT_FALSE(RuntimePictures::Add("t/huge", huge));
    RuntimePictures::Remove("t/png");
    RuntimePictures::Remove("t/jpg");
}

}  // namespace
}  // namespace velmora::test
