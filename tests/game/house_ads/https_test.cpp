// House-ad traffic goes over HTTPS with the certificate checked: a server whose
// certificate nobody signed is not talked to, and the request waits to try again.
#include <cstdlib>

#include "HouseAdsFixture.h"

namespace velmora::test {
namespace {

TEST(HouseAdsHttps, AServerWithAnUntrustedCertificateIsRefused) {
    TempDir dir;
    const auto key = dir.path() / "key.pem", cert = dir.path() / "cert.pem";
    // With -x509 the certificate is signed by its own key, which no trust store knows, and -nodes
    // leaves that key without a passphrase so the server can load it.
    const std::string make =
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 -keyout '" +
        key.string() + "' -out '" + cert.string() + "' >/dev/null 2>&1";
    if (std::system(make.c_str()) != 0)
        GTEST_SKIP() << "openssl cannot make a certificate here";
    httplib::SSLServer server(cert.c_str(), key.c_str());
    // Atomic because the handler runs on a server thread while the test reads the count.
    std::atomic<int> served{0};
    // Reached only after a completed TLS handshake, so a count of zero means the client broke off
    // before sending its request.
    server.Post(".*", [&](const httplib::Request&, httplib::Response& res) {
        ++served;
        res.set_content(R"({"adId":-1})", "application/json");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread thread([&] { server.listen_after_bind(); });
    // Without this wait the client could fail because nobody is listening yet, and not because of
    // the certificate.
    while (!server.is_running())
        std::this_thread::yield();

    {
        LogCapture log;
        HouseAdsWorld world("https://127.0.0.1:" + std::to_string(port) + "/ads/",
                            dir.path() / "data");
        world.manager->AskForPlacementAd(Placement::MAIN_MENU_BANNER);
        EXPECT_TRUE(world.PumpUntil(
            [&] { return world.manager->RetryDueAt(Placement::MAIN_MENU_BANNER).has_value(); }));
        EXPECT_EQ(served, 0);
        EXPECT_TRUE(log.Contains("certificate")) << "refused for another reason";
        // A refused request must not move the rotation on.
        EXPECT_EQ(world.manager->showIds()->GetShowIdForPlacement(30, "en", 1), 0u);
    }
    server.stop();
    thread.join();
}

}  // namespace
}  // namespace velmora::test
