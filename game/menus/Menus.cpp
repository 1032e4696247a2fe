/*
 * Gives the screens one entry point per menu and passes each call on to that menu's own code. Each
 * opener registers the templates first, so a screen can open a menu without any set-up call, and
 * registration therefore runs again at every opening.
 */
#include "game/menus/Menus.h"

#include "engine/scene/Templates.h"
#include "game/menus/AvatarPicker.h"
#include "game/menus/NickController.h"
#include "game/menus/Options.h"
#include "game/menus/ProfileView.h"
#include "game/menus/Ranking.h"
#include "game/menus/RateApp.h"

namespace velmora::Menus {

void RegisterTemplates() {
    NickPanel::RegisterTemplate();
    AvatarPicker::RegisterTemplates();
    RankingPanel::RegisterTemplates();
    OptionsPanel::RegisterTemplate();
    RateAppPanel::RegisterTemplate();
    ProfileView::RegisterTemplate();
}

OptionsController* OpenOptions(Node& parent) {
    RegisterTemplates();
    return OptionsPanel::OpenOptions(parent);
}

UI_Ranking* OpenRanking(Node& parent) {
    RegisterTemplates();
    return RankingPanel::OpenRanking(parent);
}

UIPickAvatarPanel* OpenAvatarPicker(Node& parent) {
    RegisterTemplates();
    return AvatarPicker::OpenAvatarPicker(parent);
}

NickController* ShowNickPanel(Node& parent, bool withClose, std::function<void()> continuation) {
    RegisterTemplates();
    return NickPanel::ShowNickPanel(parent, withClose, std::move(continuation));
}

// Creates the strip straight from its template name, so the registration above it has to come
// first.
Node* AddProfileView(Node& parent) {
    RegisterTemplates();
    return Templates::Create(UI_ProfileView::kTemplate, parent);
}

}  // namespace velmora::Menus
