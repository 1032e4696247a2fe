/*
 * Shows the player's money, and a strip with the face, the nick and that money. Both views
 * subscribe to their change event in OnEnable, draw the current state straight away and let go in
 * OnDisable, so whatever changed while they were off is caught up on return. The money view works
 * on any node with a Text, and the strip's template uses it for its lower line.
 */
#include "game/menus/ProfileView.h"

#include "engine/scene/Templates.h"
#include "engine/ui/Graphic.h"
#include "game/localization/LanguageController.h"
#include "game/localization/StringFormatter.h"
#include "game/menus/MenuWidgets.h"
#include "game/player_state/AvatarsManager.h"
#include "game/player_state/UserPreferences.h"
#include "game/player_state/Wallet.h"

namespace velmora {
namespace {
constexpr float kStripWidth = 440;
constexpr float kNameSize = 30;
}  // namespace

// ---------------------------------------------------------------------------------
// UI_MoneyView

std::string UI_MoneyView::FormatMoney(std::int32_t amount) {
    // A negative amount is shown as 0, so -50 reads like an empty wallet.
    return StringFormatter::FormatWithThousandSpace(amount < 0 ? 0 : amount, "",
                                                    LanguageController::Instance().MoneySuffix());
}

void UI_MoneyView::Awake() {
    if (!text)
        text = node()->GetComponent<Text>();
    // Remembered before the first fit, so that each later amount is fitted from the designed size
    // and not from the result of an earlier fit.
    if (Text* t = text.Get())
        designSize_ = t->fontSize;
}

void UI_MoneyView::OnEnable() {
    moneyChanged_ = Wallet::OnMoneyAmountChanged.Subscribe(
        Bind(this, [this](std::int32_t money) { Show(money); }));
    // Without a wallet record the text is left as it is.
    if (Wallet::Record())
        Show(Wallet::Money());
}

void UI_MoneyView::OnDisable() {
    moneyChanged_ = {};
}

// Draws once more, for a wallet record that appeared only after OnEnable.
void UI_MoneyView::Start() {
    if (Wallet::Record())
        Show(Wallet::Money());
}

void UI_MoneyView::Show(std::int32_t amount) {
    if (Text* t = text.Get()) {
        t->text = FormatMoney(amount);
        // The text's current size is used when Awake found no text to measure, as when it is
        // assigned later.
        MenuWidgets::FitText(*t, designSize_ > 0 ? designSize_ : t->fontSize);
    }
}

// ---------------------------------------------------------------------------------
// UI_ProfileView

namespace ProfileView {

std::string PlayerAvatarSprite(const PlayerData& player) {
    // Built on the first call and shared by all later ones.
    static const AvatarsManager avatars;
    return avatars.GetAvatar(player.playerGender, player.playerAvatar).sprite;
}

// An empty nick is replaced by a translated default, which is looked up on each call and not
// stored in the player data.
std::string PlayerDisplayName(const PlayerData& player) {
    if (!player.playerName.empty())
        return player.playerName;
    return MenuWidgets::Tr("nick_default");
}

void RegisterTemplate() {
    if (Templates::Has(UI_ProfileView::kTemplate))
        return;
    Templates::Register(UI_ProfileView::kTemplate, [](Node& parent) {
        // Between the overlay's two corner buttons (104 wide, 24 from the edges) with
        // 8 to spare on either side: the face, and the nick over the money beside it.
        Node* root = parent.AddChild(UI_ProfileView::kTemplate);
        root->rect().SetPlaced({0.5f, 1}, {0, -76}, {kStripWidth, 104});
        root->AddComponent<Image>()->color = Color{0.16f, 0.08f, 0.33f, 0.9f};
        // The centre is at -220 + 52 = -168, so the face spans -212 to -124, 8 from the strip's
        // left edge.
        MenuWidgets::Picture(*root, "Avatar", "", {-kStripWidth / 2 + 52, 0}, {88, 88});
        // The text spans -112 to 208, which leaves 12 to the face and 12 to the right edge. The
        // two lines sit 46 apart, exactly their height, so they meet without overlapping.
        const float textX = 48, textWidth = 320;
        Text* name =
            MenuWidgets::Label(*root, "Name", "", kNameSize, {textX, 22}, {textWidth, 46}, true);
        name->alignment = TextAnchor::MiddleLeft;
        Text* money =
            MenuWidgets::Label(*root, "Money", "", kNameSize, {textX, -24}, {textWidth, 46}, true);
        money->alignment = TextAnchor::MiddleLeft;
        money->color = MenuWidgets::kGold;
        money->node()->AddComponent<UI_MoneyView>();
        root->AddComponent<UI_ProfileView>();
        return root;
    });
}

}  // namespace ProfileView

// References set beforehand are kept; the names looked up are those given in RegisterTemplate.
void UI_ProfileView::Awake() {
    if (!avatarImage)
        if (Node* n = node()->Find("Avatar"))
            avatarImage = n->GetComponent<Image>();
    if (!nameText)
        if (Node* n = node()->Find("Name"))
            nameText = n->GetComponent<Text>();
}

void UI_ProfileView::OnEnable() {
    profileChanged_ =
        ProfileEvents::OnProfileChanged.Subscribe(Bind(this, &UI_ProfileView::Refresh));
    Refresh();
}

void UI_ProfileView::OnDisable() {
    profileChanged_ = {};
}

// Without player data the strip keeps what it shows.
void UI_ProfileView::Refresh() {
    UserPreferences* prefs = UserPreferences::Instance();
    if (!prefs)
        return;
    const PlayerData& player = prefs->playerData;
    if (Image* image = avatarImage.Get())
        image->picture = ProfileView::PlayerAvatarSprite(player);
    if (Text* text = nameText.Get()) {
        text->text = ProfileView::PlayerDisplayName(player);
        // Fitted from kNameSize each time, so a long nick does not affect the size of the next
        // one.
        MenuWidgets::FitText(*text, kNameSize);
    }
}

}  // namespace velmora
