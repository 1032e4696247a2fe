/*
 * Drives small scenes through test::TestApp frame by frame and checks when hooks run, when
 * destroyed things disappear, and how lookup, layout, services, scene changes and templates
 * behave. Recorder components write each hook into the list that g_calls points to, which
 * LifecycleTest sets for the length of one test. Several checks rest on the same rule: Destroy
 * only marks its target, which stays usable until the frame ends, so a step has to come between
 * destroying something and expecting it gone.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Services.h"
#include "engine/scene/Templates.h"
#include "support/TestApp.h"

namespace velmora {
namespace {

// Null outside a LifecycleTest, in which case Recorder logs nothing. The pointer does not own the
// list.
std::vector<std::string>* g_calls = nullptr;

struct Recorder : Component {
    std::string tag;
    explicit Recorder(std::string t = "r") : tag(std::move(t)) {}
    void Log(const char* what) {
        if (g_calls)
            g_calls->push_back(tag + "." + what);
    }
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override { Log("Update"); }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
};

// The app is a local of the test body and goes before TearDown, so hooks that run while it is torn
// down still find a live list.
class LifecycleTest : public ::testing::Test {
  protected:
    void SetUp() override { g_calls = &calls; }
    void TearDown() override { g_calls = nullptr; }
    std::vector<std::string> calls;
};

TEST_F(LifecycleTest, OrderOfOneComponentOverItsLife) {
    test::TestApp app(0.02);  // one fixed step per frame
    Node* n = app.root().AddChild("N");
    n->AddComponent<Recorder>("a");
    // Awake and OnEnable run inside AddComponent, before it returns; Start waits for the next
    // frame.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.Awake", "a.OnEnable"}));
    calls.clear();

    app.StepFrame();
    EXPECT_EQ(calls,
              (std::vector<std::string>{"a.Start", "a.FixedUpdate", "a.Update", "a.LateUpdate"}));
    calls.clear();

    n->SetActive(false);
    app.StepFrame();
    n->SetActive(true);
    // The step taken while inactive adds no updates, and waking up again repeats OnEnable but not
    // Awake.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.OnDisable", "a.OnEnable"}));
    calls.clear();

    Destroy(n);
    EXPECT_TRUE(calls.empty()) << "destruction waits for the end of the frame";
    app.StepFrame();
    // The node still gets its whole last frame, and OnDisable comes before OnDestroy. Start is
    // missing because it runs once, not after each activation.
    EXPECT_EQ(calls, (std::vector<std::string>{"a.FixedUpdate", "a.Update", "a.LateUpdate",
                                               "a.OnDisable", "a.OnDestroy"}));
    EXPECT_EQ(app.root().Find("N"), nullptr);
}

TEST_F(LifecycleTest, InactiveNodeDefersAwakeUntilActivated) {
    test::TestApp app;
    Node* n = app.root().AddChild("N");
    n->SetActive(false);
    n->AddComponent<Recorder>("a");
    app.StepFrame();
    EXPECT_TRUE(calls.empty());
    n->SetActive(true);
    app.StepFrame();
    // Activation makes up for the Awake that was held back. Start is looked for at index 2, after
    // Awake and one more call.
    EXPECT_EQ(calls.front(), "a.Awake");
    EXPECT_EQ(calls[2], "a.Start");
}

TEST_F(LifecycleTest, ComponentCreatedDuringUpdateStartsNextFrame) {
    struct Spawner : Component {
        // Keeps the second frame from adding another child, whose calls would mix with those of
        // the first.
        bool done = false;
        void Update() override {
            if (!done) {
                done = true;
                node()->AddChild("Child")->AddComponent<Recorder>("c");
            }
        }
    };
    test::TestApp app;
    app.root().AddChild("S")->AddComponent<Spawner>();
    app.StepFrame();
    // The exact list also shows that the new component gets no LateUpdate in the frame that
    // created it, although that phase follows Update.
    EXPECT_EQ(calls, (std::vector<std::string>{"c.Awake", "c.OnEnable"}));
    calls.clear();
    app.StepFrame();
    EXPECT_EQ(calls[0], "c.Start");
}

TEST_F(LifecycleTest, HandlerMayDestroyItsOwnPanelMidFrame) {
    struct SelfDestroyer : Component {
        int updates = 0;
        void Update() override {
            ++updates;
            Destroy(node()->parent());  // the whole panel, from inside its child
            // Using the parent after destroying it is the point here: both it and the component
            // whose Update is running must stay valid until the frame ends.
            node()->parent()->SetName("still-here");
        }
    };
    test::TestApp app;
    Node* panel = app.root().AddChild("Panel");
    auto* d = panel->AddChild("Button")->AddComponent<SelfDestroyer>();
    panel->AddChild("Label")->AddComponent<Recorder>("label");
    // Plain pointers could not be asked after the step; the weak references read as none once
    // their targets are gone.
    WeakRef<SelfDestroyer> weak(d);
    WeakRef<Node> weakPanel(panel);
    app.StepFrame();
    EXPECT_FALSE(weak);
    EXPECT_FALSE(weakPanel);
    EXPECT_EQ(app.root().ChildCount(), 0u);
    // The sibling never asked to be destroyed, but goes with the panel and still gets its
    // OnDestroy.
    EXPECT_NE(std::find(calls.begin(), calls.end(), "label.OnDestroy"), calls.end());
}

TEST_F(LifecycleTest, FindByPathAndDeepFind) {
    test::TestApp app;
    Node* board = app.root().AddChild("Board");
    for (int r = 1; r <= 4; ++r) {
        Node* row = board->AddChild("Row_" + std::to_string(r));
        for (int s = 1; s <= 12; ++s)
            row->AddChild("Slot_" + std::to_string(s));
    }
    // The search path starts below the node it is called on, while Path() includes the scene root.
    EXPECT_EQ(board->Find("Row_2/Slot_7")->Path(), "Scene/Board/Row_2/Slot_7");
    EXPECT_EQ(board->Find("Row_5/Slot_1"), nullptr);
    EXPECT_EQ(board->Find("Row_2/Slot_13"), nullptr);
    // All four rows have a Slot_12, and the search returns the one in the first row.
    EXPECT_EQ(board->FindDeep("Slot_12")->parent()->name(), "Row_1");
    // The world's lookup starts below the scene root, so the path has no Scene in front. Children
    // count from 0, which makes Row_4 number 3.
    EXPECT_EQ(app.world().Find("Board/Row_4"), board->Child(3));
}

TEST(WeakRefTest, ReadsNoneAfterDestructionOfNodeOrComponent) {
    test::TestApp app;
    Node* n = app.root().AddChild("N");
    auto* c = n->AddComponent<Component>();
    WeakRef<Node> wn(n);
    WeakRef<Component> wc(c);
    Destroy(c);
    EXPECT_TRUE(wc) << "still there until the end of the frame";
    app.StepFrame();
    EXPECT_FALSE(wc);
    EXPECT_TRUE(wn);
    Destroy(n);
    app.StepFrame();
    EXPECT_FALSE(wn);
    EXPECT_EQ(wn.Get(), nullptr);
}

TEST(RectTransformTest, AnchorsPivotAndRotation) {
    test::TestApp app;
    Node* panel = app.root().AddChild("Panel");
    // The expected numbers follow from a screen centre at (360, 640): the panel's lower left
    // corner is at 360 - 200 = 160 and 640 - 100 = 540.
    panel->rect().SetPlaced({0.5f, 0.5f}, {0, 0}, {400, 200});  // centred on screen
    Node* child = panel->AddChild("Child");
    child->rect().anchorMin = {0, 0};
    child->rect().anchorMax = {1, 0};  // stretched along the bottom
    child->rect().pivot = {0.5f, 0};
    // On a stretched axis this is added to the anchored span, so the width is 400 - 20 = 380 and
    // the left edge 360 - 190 = 170. The vertical anchors coincide, so 50 is the height itself.
    child->rect().sizeDelta = {-20, 50};
    child->rect().anchoredPosition = {0, 10};
    Rect r = child->WorldRect();
    EXPECT_FLOAT_EQ(r.x, 160 + 10);
    EXPECT_FLOAT_EQ(r.width, 380);
    EXPECT_FLOAT_EQ(r.y, 540 + 10);
    EXPECT_FLOAT_EQ(r.height, 50);

    // Angles are in degrees and turn counter-clockwise with y pointing up. The child's centre is
    // at 550 + 25 = 575, an offset of (0, -65) from the panel's, which becomes (65, 0).
    panel->rect().rotationZ = 90;
    Vec2 c = child->WorldCenter();
    // The child's centre sat 65 below the panel's centre; a quarter turn puts it to the right.
    EXPECT_NEAR(c.x, 360 + 65, 1e-3);
    EXPECT_NEAR(c.y, 640, 1e-3);
}

// An empty component is enough for a service. The type's name matters for the singleton, which
// puts it into its host's name and its log message.
struct TestService : Component {};
struct OtherService : Component {};

TEST(ServicesTest, HostedServiceCreatesOnceOnTheNamedHostAndSurvivesSceneChange) {
    test::TestApp app;
    app.world().RegisterScene("A", [](Node&) {});
    auto* s = HostedService<TestService>::Instance("Utilities");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->node()->name(), "Utilities");
    // The second request must find the first instance again and not add another to the host.
    EXPECT_EQ(HostedService<TestService>::Instance("Utilities"), s);
    app.world().LoadScene("A");
    app.StepFrame();
    EXPECT_EQ(HostedService<TestService>::Instance("Utilities"), s);
}

TEST(ServicesTest, SingletonNamesItsHostAndRefusesAfterQuit) {
    // Stands outside both blocks, so it outlives each app and its counts cover the whole test.
    LogCapture log;
    {
        test::TestApp app;
        auto* s = Singleton<OtherService>::Instance();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->node()->name(), "(singleton) OtherService");
        app.world().Quit();
        EXPECT_EQ(Singleton<OtherService>::Instance(), nullptr);
        EXPECT_EQ(
            log.Count("[Singleton] Instance 'OtherService' already destroyed on application quit. "
                      "Won't create again - returning null."),
            1);
    }
    {
        // A fresh app lifts the refusal left by Quit. With two components present the call
        // complains once but still returns an instance.
        test::TestApp app;
        app.root().AddChild("x")->AddComponent<OtherService>();
        app.root().AddChild("y")->AddComponent<OtherService>();
        EXPECT_NE(Singleton<OtherService>::Instance(), nullptr);
        EXPECT_EQ(
            log.Count(
                "[Singleton] Something went really wrong  - there should never be more than 1 "
                "singleton! Reopening the scene might fix it."),
            1);
    }
}

TEST(SceneTest, LoadReplacesSceneKeepsPersistentAndNotifies) {
    test::TestApp app;
    int built = 0;
    app.world().RegisterScene("MainMenu", [&](Node& root) {
        ++built;
        root.AddChild("Menu");
    });
    app.world().RegisterScene("GameRoom", [&](Node& root) { root.AddChild("Room"); });
    std::vector<std::string> changes;
    auto sub = app.world().activeSceneChanged.Subscribe(
        [&](const std::string& from, const std::string& to) {
            changes.push_back(from + ">" + to);
        });

    Node* keeper = app.root().AddChild("Keeper");
    // The keeper is exempted before the load, since the scene it was created in is about to be
    // replaced.
    app.world().DontDestroyOnLoad(keeper);
    ASSERT_TRUE(app.world().LoadScene("MainMenu"));
    app.StepFrame();
    EXPECT_NE(app.world().Find("Menu"), nullptr);
    EXPECT_NE(app.world().Find("Keeper"), nullptr);

    auto op = app.world().LoadSceneAsync("GameRoom");
    // Holding activation back stops the load at 0.9 with the old scene still in place, however
    // many frames pass. Once allowed, a single step swaps the scenes and finishes the operation.
    op->allowSceneActivation = false;
    app.StepFrames(5);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.9f);
    EXPECT_NE(app.world().Find("Menu"), nullptr);
    op->allowSceneActivation = true;
    app.StepFrame();
    EXPECT_TRUE(op->isDone());
    EXPECT_EQ(app.world().Find("Menu"), nullptr);
    EXPECT_NE(app.world().Find("Room"), nullptr);
    // The first change has an empty name on its left because no named scene was active before it.
    EXPECT_EQ(changes, (std::vector<std::string>{">MainMenu", "MainMenu>GameRoom"}));

    // Created only now, so that the count covers just the failed load.
    LogCapture log;
    EXPECT_FALSE(app.world().LoadScene("Nowhere"));
    EXPECT_EQ(log.Count(LogLevel::Error), 1);
}

TEST(TemplatesTest, CreateByNameAndUnknownName) {
    Templates::Register("TestPanel", [](Node& parent) {
        Node* n = parent.AddChild("TestPanel");
        n->AddChild("OkButton");
        return n;
    });
    test::TestApp app;
    Node* p = Templates::Create("TestPanel", app.root());
    ASSERT_NE(p, nullptr);
    EXPECT_NE(p->Find("OkButton"), nullptr);
    LogCapture log;
    EXPECT_EQ(Templates::Create("NoSuchTemplate", app.root()), nullptr);
    EXPECT_TRUE(log.Contains("NoSuchTemplate"));
    // The registry is not tied to the app, so the name is removed to keep it from reaching other
    // tests.
    Templates::Unregister("TestPanel");
}

}  // namespace
}  // namespace velmora
