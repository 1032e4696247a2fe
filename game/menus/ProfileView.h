#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"

namespace velmora {

class Image;
class Text;
struct PlayerData;

// Raised when the player's nick or face changes (the nick panel's success, the
// avatar picker's OK), so views of the player draw the new ones at once.
namespace ProfileEvents {
inline Event<> OnProfileChanged;
}

// The money counter of the menus: the wallet's money with thousands spacing and the
// currency suffix, following the wallet's money-changed event while active.
class UI_MoneyView : public Component {
  public:
    WeakRef<Text> text;

    // The money text as the counter writes it.
    static std::string FormatMoney(std::int32_t amount);
    void Show(std::int32_t amount);

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

  private:
    Subscription moneyChanged_;
    float designSize_ = 0;  // the text's size as designed; long amounts shrink from it
};

// The player's face and nick in the menu overlay, drawn again whenever they change.
class UI_ProfileView : public Component {
  public:
    static constexpr const char* kTemplate = "UI_ProfileView";

    WeakRef<Image> avatarImage;
    WeakRef<Text> nameText;

    void Refresh();

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

  private:
    Subscription profileChanged_;
};

namespace ProfileView {
// The picture of the player's own face (their gender and avatar id).
std::string PlayerAvatarSprite(const PlayerData& player);
// The nick, or the proposed default when the player has none yet.
std::string PlayerDisplayName(const PlayerData& player);
// Registers "UI_ProfileView": the face, the nick and the money counter in one strip.
void RegisterTemplate();
}  // namespace ProfileView

}  // namespace velmora
