#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/net/HttpClient.h"
#include "engine/platform/InputRecorder.h"
#include "engine/scene/Node.h"
#include "game/common/GameType.h"
#include "game/content/Question.h"

namespace velmora {

class GameRoomController;
class InputRecorder;
class SentencePanelController;

// One story level as it was played: what it started from (seed, language, level,
// puzzle), the player's input frame for frame, and the normalised log of what
// happened, so that a replay can tell whether it reached the same end.
struct LevelRecording {
    std::uint32_t seed = 0;
    std::string language = "en";
    int world = 1;
    int level = 0;
    LevelType levelType = LevelType::Normal;
    int round = 0;
    bool computerLocalSeat = false;  // the computer played the local seat (autoplay)
    // The player's wallet as the level began: the hint button spends from it.
    int walletMoney = 0;
    int walletHints = 0;
    bool infinityHints = false;
    Question question;
    InputRecording input;
    // Every server answer handed to the game, with its frame.
    struct Answer {
        std::int64_t frame = 0;
        std::string url;
        HttpResult result;
    };
    std::vector<Answer> answers;
    std::vector<std::string> log;  // "<frame> <what>"

    std::string Write() const;
    // Null and `error` set when the text is not a recording.
    static std::optional<LevelRecording> Read(const std::string& text, std::string& error);
};

// The normalised log of a level, frame for frame: each turn, each move of the seat
// on turn (its state, the field, letter or verdict) with every seat's money after
// it, each change of the board (letters found, hints), the winner and the final
// board. It reads the room after every frame, so it needs nothing from the room.
class LevelLogger : public Behaviour {
  public:
    std::int64_t startFrame = 0;
    std::vector<std::string> lines;
    bool finished = false;

  protected:
    void Start() override;
    void LateUpdate() override;
    void OnDestroy() override { moves_.Reset(); }

  private:
    void Connect();
    void Turn();
    void Add(const std::string& what);
    std::string Board() const;
    std::string Money() const;

    GameRoomController* engine_ = nullptr;
    Subscription moves_;
    int turns_ = -1;
    std::string money_;
    std::string board_;
};

// Records the level of the room it sits in (added first, before the room's own
// parts wake), when recording is on; in a replay it puts the seed and the clocks
// back instead. The recording is written when the level has ended (a second later,
// so the end's own frames are in it) or when the room goes.
class LevelRecorder : public Behaviour {
  public:
    LevelRecorder();
    ~LevelRecorder() override;
    // Where the next levels' recordings go (none: off). `once`: only the next level.
    static void RecordTo(std::filesystem::path file, bool once);
    static bool Recording();
    // What a replay starts the room with; cleared by passing null.
    static void ReplayFrom(const LevelRecording* recording);

    LevelLogger* logger = nullptr;

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    class AnswerTap;
    void Save();
    LevelRecording Snapshot() const;

    std::unique_ptr<InputRecorder> input_;
    std::unique_ptr<AnswerTap> answers_;
    std::filesystem::path file_;
    std::uint32_t seed_ = 0;
    struct Start {
        int world = 1, level = 0, round = 0;
        LevelType levelType = LevelType::Normal;
        int money = 0, hints = 0;
        bool infinityHints = false;
    } start_;
    bool story_ = false;
    int afterEnd_ = -1;
    int sinceSnapshot_ = 0;
    bool saved_ = false;
};

// Hands a recording's server answers back in a replay, in the order they came, each at
// its frame; a request past the last answer gets no answer (a network error), and
// nothing goes to the network. `mismatch` tells the first request that was not the
// one recorded.
class RecordedAnswers final : public HttpTap {
  public:
    explicit RecordedAnswers(const LevelRecording& recording) : recording_(recording) {}
    std::optional<HttpResult> StandIn(const std::string& url, std::int64_t& due) override;
    std::string mismatch;

  private:
    const LevelRecording& recording_;
    std::size_t next_ = 0;
};

// Compares a replay's log with the recorded one: empty when they agree, else where
// they part ("frame 812: recorded ..., replayed ...").
std::string FirstDifference(const std::vector<std::string>& recorded,
                            const std::vector<std::string>& replayed);

}  // namespace velmora
