#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"
#include "engine/scene/Weak.h"
#include "game/common/GameType.h"
#include "game/game_room/FramesData.h"
#include "game/game_room/PlayerStates.h"

namespace velmora {

class Image;
class Text;

namespace UI::Summary {

// What the summary shows of the level that ended.
struct SummaryData {
    std::string avatar;  // picture of the player whose turn ended the level
    FrameColor frameColor = FrameColor::BLUE;
    std::string name;          // empty in hot seat
    int winAmount = 0;         // story mode only
    int totalWin = 0;          // winAmount plus the level bonus; story mode only
    bool solvedByYou = false;  // the player at this device solved the sentence

    bool operator==(const SummaryData&) const = default;
};

struct SummarySpawnData {
    GameType gameType = GameType::SINGLEPLAYER;
    bool won = false;
    SummaryData data;
};

class ISummaryPanel {
  public:
    virtual ~ISummaryPanel() = default;
    virtual void Setup(const SummaryData& data) = 0;
};

// A part of the panel that shows some of the data.
class ISummaryElement {
  public:
    virtual ~ISummaryElement() = default;
    virtual void Setup(const SummaryData& data) = 0;
};

// The win or lose panel. Children: "ContinueButton" and "RestartButton" (either may
// be missing), elements anywhere below. It shows itself with its panel animation
// when it starts; the money bounce runs once the panel is fully shown.
class SummaryPanel : public Behaviour, public ISummaryPanel {
  public:
    // A panel with an avatar, the money (when asked for) and both buttons; it shows
    // itself when it starts.
    static SummaryPanel* Build(Node& parent, std::string name, bool won, bool withMoney);

    void Setup(const SummaryData& data) override;
    const SummaryData& Data() const { return data_; }

    void OnContinue();
    void OnRestart();

  protected:
    void Awake() override;
    void Start() override;

  private:
    void DefineConnections();
    void OnPanelApear();

    SummaryData data_;
    bool connected_ = false;
    bool appeared_ = false;
};

// The picture, frame and name of the player who ended the level; each only where
// the panel has that part ("Avatar", "Frame", "Name").
class SummaryAvatar : public Behaviour, public ISummaryElement {
  public:
    WeakRef<Image> avatarImage;
    WeakRef<Image> frameImage;
    WeakRef<Text> nameText;
    std::shared_ptr<const FramesData> framesData;

    void Setup(const SummaryData& data) override;

  protected:
    void Awake() override;
};

// "You solved it!" or "NAME solved it" over the panel ("Title").
class SummaryTitle : public Behaviour, public ISummaryElement {
  public:
    WeakRef<Text> titleText;

    void Setup(const SummaryData& data) override;

  protected:
    void Awake() override;
};

// The money won: first the level's winnings, then, at the top of a bounce of the
// currency part, the winnings with the bonus. Children "Currency" (scaled) and
// "Amount" (a text), unless set.
class SummaryMoney : public Behaviour, public ISummaryElement {
  public:
    WeakRef<Node> currencyRect;
    WeakRef<Text> amountText;
    float bounceTime = 0.4f;
    float sclaeBackTime = 2.f;
    SummaryData summaryData;

    void Setup(const SummaryData& data) override;
    void SetMoney(int amount);
    void UpdateWinAmount();
    // Run by the panel once it has appeared.
    void OnPanelApear();

  protected:
    void Awake() override;
    void Start() override;

  private:
    void DefineConnections();
};

}  // namespace UI::Summary
}  // namespace velmora
