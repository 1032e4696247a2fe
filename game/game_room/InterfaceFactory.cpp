/*
 * Turns requests for panels and seats into scene nodes by template name. Panels go through Create,
 * which picks the parent and returns null after an error line when there is no screen, so callers
 * must check the result. Summary panels are chosen first by game type, then by win or lose, and
 * their built-in templates are registered just before use. The waiting panel is remembered through
 * a weak reference so that it can be taken down later.
 */
#include "game/game_room/InterfaceFactory.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Node.h"
#include "engine/scene/Templates.h"
#include "engine/scene/World.h"
#include "game/game_room/GameRoomAvatar.h"

namespace velmora {

using UI::Summary::SummaryPanel;

InterfaceFactory& InterfaceFactory::Shared() {
    static InterfaceFactory factory;
    return factory;
}

InterfaceFactory::InterfaceFactory() {
    summaryPanels = {
        {{GameType::SINGLEPLAYER}, "UI_SummaryStoryWin", "UI_SummaryStoryLose"},
        {{GameType::HOT_SEAT}, "UI_SummaryHotSeatWin", "UI_SummaryHotSeatLose"},
        {{GameType::MULTIPLAYER_FAST_GAME, GameType::MULTIPLAYER_FACEBOOK},
         "UI_SummaryOnlineWin",
         "UI_SummaryOnlineLose"},
    };
}

void InterfaceFactory::RegisterSummaryTemplates() {
    auto add = [](const char* name, bool won, bool withMoney) {
        // A template registered earlier under this name wins, which also makes repeated calls
        // harmless.
        if (Templates::Has(name))
            return;
        // The maker runs later, when the panel is created, so it holds its own copy of the name.
        Templates::Register(name, [name = std::string(name), won, withMoney](Node& parent) {
            return SummaryPanel::Build(parent, name, won, withMoney)->node();
        });
    };
    // Only a won story level pays; the other panels show who ended the level.
    add("UI_SummaryStoryWin", true, true);
    add("UI_SummaryStoryLose", false, false);
    add("UI_SummaryHotSeatWin", true, false);
    add("UI_SummaryHotSeatLose", false, false);
    add("UI_SummaryOnlineWin", true, false);
    add("UI_SummaryOnlineLose", false, false);
}

Node* InterfaceFactory::Parent() const {
    // The weak reference turns null when its node is gone, and new panels then fall back to the
    // scene root.
    if (Node* parent = panelsParent.Get())
        return parent;
    World* world = World::Current();
    return world ? &world->sceneRoot() : nullptr;
}

Node* InterfaceFactory::Create(const std::string& name) const {
    Node* parent = Parent();
    if (!parent) {
        Log::Error("Interface Factory: no screen to put \"" + name + "\" on");
        return nullptr;
    }
    return Templates::Create(name, *parent);
}

Node* InterfaceFactory::CreateOptionsPanel() {
    return Create(kOptionsPanel);
}

Node* InterfaceFactory::CreateRegisterPanel(std::function<void()> callback, bool closeEnabled) {
    Node* panel = Create(kRegisterPanel);
    // A template without an IRegisterPanel still yields its panel; the callback is then dropped.
    if (panel)
        if (auto* nick = panel->GetComponent<IRegisterPanel>())
            nick->Setup(std::move(callback), closeEnabled);
    return panel;
}

Node* InterfaceFactory::CreateRankingPanel() {
    return Create(rankingPanel);
}

Node* InterfaceFactory::CreateWaitingPanel() {
    Node* panel = Create(waitingPanel);
    currentWaitingPanel = panel;
    return panel;
}

void InterfaceFactory::DestroyCurrentWaitingPanel() {
    if (Node* panel = currentWaitingPanel.Get())
        Destroy(panel);
    // Cleared at once, so a second call does nothing; the node itself goes at the end of the
    // frame.
    currentWaitingPanel = nullptr;
}

GameRoomAvatar* InterfaceFactory::GenerateAvatar(FrameColor color, Node& parent) {
    GameRoomAvatar* seat = nullptr;
    if (Templates::Has(kAvatar))
        if (Node* made = Templates::Create(kAvatar, parent))
            seat = made->GetComponent<GameRoomAvatar>();
    // A missing template, a failed creation or a template without the component all lead to the
    // seat built in code.
    if (!seat)
        seat = GameRoomAvatar::Build(parent);
    seat->SetFrameColor(color);
    return seat;
}

Node* InterfaceFactory::CreateSummaryPanel(const UI::Summary::SummarySpawnData& spawnData) {
    auto it = std::find_if(summaryPanels.begin(), summaryPanels.end(), [&](const SummaryPanels& s) {
        return std::find(s.gameTypes.begin(), s.gameTypes.end(), spawnData.gameType) !=
               s.gameTypes.end();
    });
    if (it == summaryPanels.end()) {
        Log::Error("Interface Factory: no summary panel for game type " +
                   std::to_string(static_cast<int>(spawnData.gameType)));
        return nullptr;
    }
    RegisterSummaryTemplates();  // only those nobody has registered yet
    Node* panel = Create(spawnData.won ? it->winPanel : it->losePanel);
    if (panel)
        if (auto* summary = panel->GetComponent<UI::Summary::ISummaryPanel>())
            summary->Setup(spawnData.data);
    return panel;
}

}  // namespace velmora
