#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "game/server_client/HttpTypes.h"
#include "game/server_client/NetworkMessages.h"
#include "game/startup/BackManager.h"
#include "game/ui_animation/FadingPanel.h"

namespace velmora {

class Image;
class ScrollRect;
class Text;
struct PlayerData;

// One row to show: its place (1 = first; 0 when unknown), the player and whether it
// is the local player's own row.
struct RankingUserData {
    int place = 0;
    NetworkRankingUser user;
    bool isLocal = false;
};

// The rows from the two answers, apart from the screen.
namespace RankingRows {
// Most rows the panel shows, whatever the server sends.
inline constexpr int kMaxRows = 100;
// The list answer's rows in order (none when it is not a list).
std::vector<RankingUserData> FromList(std::string_view reply);
// Marks the player's row at `pos` (zero-based), or appends the player's own row when
// the position lies beyond the list. An unknown or negative position is no row
// index: the player's row is appended without a place.
void MarkPlayer(std::vector<RankingUserData>& rows, std::optional<int> pos,
                const PlayerData& player);
}  // namespace RankingRows

// One row of the ranking.
class UI_RankingPlayer : public Component {
  public:
    static constexpr const char* kTemplate = "UI_RankingPlayer";
    static constexpr float kHeight = 96;

    std::string currencySection = "currency_suffix";
    WeakRef<Image> background;
    WeakRef<Image> avatarImage;
    WeakRef<Image> placesImages[3];
    WeakRef<Text> placeText;
    WeakRef<Text> nameText;
    WeakRef<Text> moneyAmountText;
    WeakRef<Image> defaultAvatarFrame;
    WeakRef<Image> localAvatarFrame;
    Color oddColour{0.2f, 0.11f, 0.4f, 1};
    Color evenColour{0.16f, 0.08f, 0.33f, 1};
    std::string localBackgroundSprite = "Ranking/own_row";
    std::string currency;

    void Setup(int place, const NetworkRankingUser& user, bool isLocal);
    // "1 234 567 $": thousands spacing and the currency; never below 0.
    static std::string FormatMoney(std::int32_t score, std::string_view currency);

  protected:
    void Awake() override;

  private:
    void DefineConnections();
    bool connected_ = false;
};

// The ranking panel: asks the server for the list and the player's place, shows a
// spinner until both answers are in, then the rows in a scroll view.
class UI_Ranking : public FadingPanel, public INetworkReciver, public IBackAction {
  public:
    static constexpr const char* kTemplate = "UI_Ranking";
    static constexpr float kFadeTime = 0.4f;

    WeakRef<Node> holder;
    WeakRef<Node> spinneObject;
    WeakRef<ScrollRect> scrollRect;
    bool isHiding = false;
    std::vector<RankingUserData> rankingList;

    void OnMessageReceived(const HttpResponse& response) override;
    void OnBackAction() override;
    void ClosePanel();
    bool RowsShown() const { return rowsShown_; }

  protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    // Rows out of the list's view are switched off, so a long list costs what a
    // screenful costs.
    void LateUpdate() override;

  private:
    void OnList(const HttpResponse& response);
    void OnPosition(const HttpResponse& response);
    void ShowRows();
    bool listFailed_ = false;
    bool rowsShown_ = false;
};

namespace RankingPanel {
void RegisterTemplates();
// Opens the ranking under `parent`; it asks the server at once.
UI_Ranking* OpenRanking(Node& parent);
}  // namespace RankingPanel

}  // namespace velmora
