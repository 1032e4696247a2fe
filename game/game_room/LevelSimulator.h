#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/common/GameType.h"

namespace velmora {

// Story levels played headless from start to end with the computer opponent's logic
// in every seat (the local seat on the world's Normal profile): the real set-up,
// board, engine and opponents, with time stepped in frames of `frameTime`. Every wait
// of the game still applies; a wait ends at the first frame past it.
//
// The run keeps the question order and the name rotation in memory (a settings store
// of its own, nothing written per level), uses an empty persistent folder of its own
// for anything else and sends no analytics, so it leaves the player's files alone.
class LevelSimulator {
  public:
    struct Options {
        int world = 1;
        LevelType levelType = LevelType::Normal;
        std::uint32_t seed = 7;
        std::string language = "en";
        double frameTime = 0.5;
        // A level still open after this much game time counts as unsolved.
        double maxLevelSeconds = 2 * 3600;
    };
    struct Level {
        bool solved = false;
        int turns = 0;
        int winner = -1;  // seat
        bool byGuess = false;
        double seconds = 0;  // game time
    };
    struct Totals {
        int games = 0;
        int solved = 0;
        long long turns = 0;
        std::array<int, 4> seatWins{};
        int solvedByGuess = 0;
        double TurnsMean() const { return games ? static_cast<double>(turns) / games : 0; }
    };

    explicit LevelSimulator(Options options);
    ~LevelSimulator();
    LevelSimulator(const LevelSimulator&) = delete;
    LevelSimulator& operator=(const LevelSimulator&) = delete;

    // False when the language has no questions for the world (nothing can be played).
    bool Ready() const;
    Level PlayLevel();
    Totals Play(int games);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace velmora
