/*
 * Checks the JSON description of the screen and the writer that keeps it in a file. The first test
 * lays out buttons that are free, covered, disabled and inactive, and reads the entry of each by
 * its path. The second calls the writer by hand after stepping frames and uses the file's
 * modification time to tell whether it was written.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "engine/io/Files.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScreenMap.h"
#include "ui_test_util.h"

namespace velmora {
namespace {

using test::Box;

// Returns a pointer into the map, so the map must outlive it and stay unchanged; null means no
// control has that path. The map is const, so the "controls" key has to exist: operator[] cannot
// add it here.
const nlohmann::json* ControlAt(const nlohmann::json& map, const std::string& path) {
    for (const auto& c : map["controls"])
        if (c["path"] == path)
            return &c;
    return nullptr;
}

// What a script driving the real window reads: where each control is drawn, whether a
// press at its centre reaches it, whether it takes the press, and its label.
TEST(ScreenMap, SaysWhereControlsAreDrawnAndWhetherAPressReachesThem) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* ok = Box(canvas, "Ok", {360, 200}, {200, 80});
    ok->AddComponent<Button>();
    Node* label = ok->AddChild("Label");
    label->rect().SetStretch();
    label->AddComponent<Text>()->text = "OK";
    Node* covered = Box(canvas, "Covered", {360, 600}, {200, 80});
    covered->AddComponent<Button>();
    // It has no Button, but its image alone takes the press at 360, 600.
    Box(canvas, "Cover", {360, 600}, {400, 200});  // drawn after it, over it
    Node* off = Box(canvas, "Off", {360, 900}, {200, 80});
    off->AddComponent<Button>()->interactable = false;
    Node* hidden = Box(canvas, "Hidden", {360, 1100}, {200, 80});
    hidden->AddComponent<Button>();
    hidden->SetActive(false);
    app.StepFrame();

    const nlohmann::json map = ScreenMap(app.world());
    const nlohmann::json* c = ControlAt(map, "Canvas/Ok");
    ASSERT_NE(c, nullptr);
    // The position is the lower-left corner: the centre 360, 200 less half of 200 × 80.
    EXPECT_EQ((*c)["x"], 260);
    EXPECT_EQ((*c)["y"], 160);
    EXPECT_EQ((*c)["w"], 200);
    EXPECT_EQ((*c)["h"], 80);
    EXPECT_TRUE((*c)["reach"]);
    EXPECT_TRUE((*c)["on"]);
    EXPECT_EQ((*c)["label"], "OK");

    ASSERT_NE(ControlAt(map, "Canvas/Covered"), nullptr);
    EXPECT_FALSE((*ControlAt(map, "Canvas/Covered"))["reach"]);
    ASSERT_NE(ControlAt(map, "Canvas/Off"), nullptr);
    // A button that is not interactable stays in the list with "on" false, unlike an inactive one,
    // which is left out.
    EXPECT_FALSE((*ControlAt(map, "Canvas/Off"))["on"]);
    EXPECT_EQ(ControlAt(map, "Canvas/Hidden"), nullptr) << "an inactive control is not there";

    // Texts also have a list of their own, by their own path, besides the label given with the
    // control.
    bool labelSeen = false;
    for (const auto& t : map["texts"])
        labelSeen = labelSeen || (t["path"] == "Canvas/Ok/Label" && t["text"] == "OK");
    EXPECT_TRUE(labelSeen);
}

// The file is replaced whole and only when the screen changed.
TEST(ScreenMap, TheWriterReplacesTheFileOnlyWhenTheScreenChanges) {
    test::TestApp app;
    Node* canvas = test::ScreenCanvas(app);
    Node* ok = Box(canvas, "Ok", {360, 200}, {200, 80});
    ok->AddComponent<Button>();
    // The process id keeps test processes running at the same time from sharing a file.
    const auto file = std::filesystem::temp_directory_path() /
                      ("screen_map_test_" + std::to_string(::getpid()) + ".json");
    std::filesystem::remove(file);
    ScreenMapWriter writer(file, 1);
    app.StepFrame();
    writer.OnFrame(app.world());
    ASSERT_TRUE(std::filesystem::exists(file));
    const auto first = std::filesystem::last_write_time(file);
    // Back-dating makes a rewrite visible: it would bring the time back to the present, while two
    // writes in quick succession could carry the same timestamp.
    std::filesystem::last_write_time(file, first - std::chrono::seconds(10));
    writer.OnFrame(app.world());
    EXPECT_EQ(std::filesystem::last_write_time(file), first - std::chrono::seconds(10))
        << "an unchanged screen is not written again";
    ok->SetActive(false);
    app.StepFrame();
    writer.OnFrame(app.world());
    auto text = Files::ReadAll(file);
    ASSERT_TRUE(text);
    const auto map = nlohmann::json::parse(*text);
    EXPECT_EQ(ControlAt(map, "Canvas/Ok"), nullptr);
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace velmora
