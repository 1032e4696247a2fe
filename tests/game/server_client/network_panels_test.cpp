/*
 * Opens the two network problem panels on a bare screen, presses their buttons and steps time to
 * check the fades, the callbacks and the clean-up. A panel takes presses only between its fade-in
 * and its fade-out. Accepting runs the button action at once and the continuation after the
 * fade-out; closing skips the continuation. The device's reachability chooses between the offline
 * and the server variant, and of each variant one copy at most is alive on the screen.
 */
#include <gtest/gtest.h>

#include "engine/platform/NetworkReachability.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "game/server_client/NetworkProblemPanels.h"
#include "game/startup/CenterPanelManager.h"
#include "support/TestApp.h"

namespace velmora::test {
namespace {

class NetworkPanelsTest : public ::testing::Test {
  protected:
    NetworkPanelsTest() {
        screen = app.root().AddChild("Screen");
        screen->rect().SetPlaced({0, 0}, {360, 640}, {720, 1280});
        screen->rect().pivot = {0.5f, 0.5f};
        screen->AddComponent<Canvas>();
        screen->AddComponent<GraphicRaycaster>();
    }
    // The network state is global, so one installed by a test must not be left for the next.
    ~NetworkPanelsTest() override { SetNetworkState(nullptr); }

    // Leaves out nodes already marked for destruction, which can stay among the children for a
    // while.
    int Count(std::string_view name) {
        int n = 0;
        for (auto& child : screen->children())
            if (child->name() == name && !child->destroyPending())
                ++n;
        return n;
    }
    // Where a player sees the button; a press the panel should ignore is made on a
    // button that is visible but not interactable.
    void Tap(Node* panel, const char* button, bool interactive = true) {
        Node* target = panel->FindDeep(button);
        ASSERT_NE(target, nullptr) << button;
        // Builds the path from the button upwards and stops before the topmost node, which has no
        // parent and is not part of the path.
        std::string path;
        for (Node* n = target; n->parent(); n = n->parent())
            path = path.empty() ? n->name() : n->name() + "/" + path;
        if (interactive)
            ASSERT_TRUE(app.Tap(path));
        else
            ASSERT_TRUE(app.TapInactive(path));
    }

    TestApp app;
    Node* screen = nullptr;
};

TEST_F(NetworkPanelsTest, AcceptWorksOnlyOnceFadedInAndRunsTheContinuationAfterFadingOut) {
    // Two counters keep the callbacks apart: the extra action belongs to the press, the
    // continuation to the end of the fade-out.
    int continued = 0, extra = 0;
    auto* panel = NetworkProblemPanels::ShowServerProblem(*screen, [&] { ++continued; });
    ASSERT_NE(panel, nullptr);
    panel->SetOnOkButtonAction([&] { ++extra; });
    Node* node = panel->node();
    auto* group = node->GetComponent<CanvasGroup>();
    EXPECT_FLOAT_EQ(group->alpha, 0);

    // Still fading in, though already in sight: the accept button does nothing.
    app.Advance(0.1);
    EXPECT_TRUE(panel->Fading());
    Tap(node, "OkButton", false);
    app.Advance(0.5);
    // Checked only after the fade-in has ended, which shows that the early press was dropped and
    // not kept for later.
    EXPECT_EQ(extra, 0);
    EXPECT_TRUE(panel->Interactable());
    EXPECT_FLOAT_EQ(group->alpha, 1);

    Tap(node, "OkButton");
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(continued, 0);  // not before the fade-out has ended
    EXPECT_FALSE(panel->Interactable());
    Tap(node, "OkButton", false);  // a second press during the fade-out
    app.Advance(0.5);
    EXPECT_EQ(continued, 1);
    EXPECT_EQ(extra, 1);
    EXPECT_EQ(Count(ServerProblemPanelManager::kTemplate), 0);
}

TEST_F(NetworkPanelsTest, CloseFadesOutWithoutTheContinuation) {
    int continued = 0;
    auto* panel = NetworkProblemPanels::ShowServerProblem(*screen, [&] { ++continued; });
    Node* node = panel->node();
    app.Advance(0.5);
    Tap(node, "CloseButton");
    app.Advance(0.5);
    EXPECT_EQ(continued, 0);
    EXPECT_EQ(Count(ServerProblemPanelManager::kTemplate), 0);
}

TEST_F(NetworkPanelsTest, AtMostOneCopyOfEachVariantIsAlive) {
    int first = 0, second = 0;
    auto* a = NetworkProblemPanels::ShowServerProblem(*screen, [&] { ++first; });
    // The refused call returns null and its continuation is dropped, not added to the panel
    // already open; that is why the second counter stays at 0 to the end.
    EXPECT_EQ(NetworkProblemPanels::ShowServerProblem(*screen, [&] { ++second; }), nullptr);
    auto* offline = NetworkProblemPanels::ShowNoInternet(*screen);
    EXPECT_NE(offline, nullptr);
    EXPECT_EQ(NetworkProblemPanels::ShowNoInternet(*screen), nullptr);
    app.StepFrame();
    EXPECT_EQ(Count(ServerProblemPanelManager::kTemplate), 1);
    EXPECT_EQ(Count(NoInternetPanelManager::kTemplate), 1);

    // Once dismissed, the next failure shows a panel again. The later panel is on top.
    app.Advance(0.5);
    // The offline panel lies over the other one, so it has to be closed before the button below
    // can be pressed.
    Tap(offline->node(), "CloseButton");
    app.Advance(0.5);
    Tap(a->node(), "OkButton");
    app.Advance(0.5);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_NE(NetworkProblemPanels::ShowServerProblem(*screen), nullptr);
}

TEST_F(NetworkPanelsTest, OfflineDeviceGetsTheNoInternetPanelWhichTakesTheSpinnerAway) {
    auto network = std::make_shared<FixedNetworkState>(NetworkReachability::NotReachable);
    // Must be set before Show, which picks the variant by the reachability at that time.
    SetNetworkState(network);
    Node* spinner = screen->AddChild("WaitingPanel");
    spinner->AddComponent<WaitingPanel>();

    auto* panel = NetworkProblemPanels::Show(*screen);
    ASSERT_NE(panel, nullptr);
    EXPECT_NE(panel->node()->GetComponent<NoInternetPanelManager>(), nullptr);
    app.Advance(0.5);
    Tap(panel->node(), "OkButton");
    // No time has passed since the press, so the spinner is gone without waiting for the fade-out.
    EXPECT_EQ(Count("WaitingPanel"), 0);

    // The server-problem variant leaves the spinner alone.
    network->Set(NetworkReachability::ReachableViaLocalAreaNetwork);
    Node* spinner2 = screen->AddChild("WaitingPanel");
    spinner2->AddComponent<WaitingPanel>();
    auto* other = NetworkProblemPanels::Show(*screen);
    ASSERT_NE(other->node()->GetComponent<ServerProblemPanelManager>(), nullptr);
    app.Advance(0.5);
    Tap(other->node(), "OkButton");
    // The full fade-out runs first, so that a removal at its end would also be noticed.
    app.Advance(0.5);
    EXPECT_EQ(Count("WaitingPanel"), 1);
}

TEST_F(NetworkPanelsTest, PanelDestroyedWhileFadingOutNeverRunsItsContinuation) {
    int continued = 0;
    auto* panel = NetworkProblemPanels::ShowServerProblem(*screen, [&] { ++continued; });
    Node* node = panel->node();
    app.Advance(0.5);
    Tap(node, "OkButton");
    Destroy(screen);  // the scene goes before the fade ends
    // One second is twice the time in which the fade-out ends in the other tests, so a
    // continuation that had outlived its panel would have run by now.
    app.Advance(1);
    EXPECT_EQ(continued, 0);
}

}  // namespace
}  // namespace velmora::test
