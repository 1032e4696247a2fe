#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "game/content/Question.h"
#include "server/FriendsStore.h"
#include "server/Identity.h"
#include "server/RoomStore.h"
#include "server/UserServices.h"

namespace velmora::server {

struct RoomOptions {
    int matchWaitSeconds = 10;
    int turnSeconds = 55;
    // Friends games are played a move at a time over days.
    int friendsTurnSeconds = 24 * 3600;
    // Clients are told a turn's time less this, so their time-out pass reaches us first.
    int clientMarginSeconds = 10;
    bool fillBots = true;
    double botStepSeconds = 2.0;
    int roomKeepSeconds = 86400;
    // Only this process writes the store (SQLite): a kept room is the latest without
    // asking the store. Off for a shared PostgreSQL, where the version is checked.
    bool soleWriter = true;
    std::function<int64_t()> nowMs;  // the wall clock unless a test sets one
    // The question of a new room; a random one of the language's files when unset.
    std::function<Question(const std::string& language)> questionSource;
};

// err_code values of the rooms' refusals; a move's own verdicts are RoomReferee's.
namespace RoomRefusal {
constexpr int kNoRoom = -20;
constexpr int kNotSeated = -21;
constexpr int kNotYourTurn = -22;
constexpr int kOutOfSequence = -23;
constexpr int kTooManyMoves = -24;
constexpr int kNotStarted = -25;
// CreateFacebookGame: two to four seats, the caller's own social id first.
constexpr int kSeatCount = -26;
constexpr int kCallerNotFirst = -27;
constexpr int kDuplicateSeat = -28;
constexpr int kUnknownPlayer = -29;
constexpr int kNotAFriend = -30;
}  // namespace RoomRefusal

// The rooms of online games: the fast game's matching (FindGame), friends rooms made
// by their creator and listed per player (CreateFacebookGame, GetWithFriendsGames,
// UnmarkFriendsGame), the referee of every move (NewMove) and the room data
// (GetRoomState), with turn deadlines and computer seats kept by a clock of our own. All state is
// in the store; what is kept in memory is only a copy of the rooms' answers, checked against the
// store's version when others write too.
class RoomService {
  public:
    // Without a friends graph, friends rooms cannot be made (a refusal).
    RoomService(RoomStore& store, const IdentityCheck& identity, RoomOptions options,
                FriendsStore* friends = nullptr);
    ~RoomService();

    ServiceReply Handle(int operation, std::string_view body, std::string_view token);

    // Deadlines that passed, computer seats' steps, rooms that may start, old rooms
    // removed. The background clock calls it twice a second; tests call it directly.
    void Tick();
    void StartBackground();
    void StopBackground();

    // Answers served from the kept copy, and those that read the store (benchmarks).
    int64_t CachedAnswers() const { return cached_.load(); }
    int64_t StoreAnswers() const { return stored_.load(); }

  private:
    struct Kept {
        int64_t version = 0;
        int64_t dueMs = 0;
        int64_t deadlineMs = 0;
        bool finished = false;
        std::string body;                                // the room without user_turn and time_left
        std::map<std::string, int, std::less<>> seatOf;  // account → seat
    };

    ServiceReply FindGame(const std::string& account, const struct FindRequest& request);
    ServiceReply NewMove(const std::string& account, int64_t roomId, const void* moves);
    ServiceReply GetRoomState(const std::string& account, int64_t roomId);
    ServiceReply CreateFriendsRoom(const std::string& account, const void* users,
                                   const std::string& language);
    ServiceReply FriendsRooms(const std::string& account);
    ServiceReply Unmark(const std::string& account, int64_t roomId);
    // Brings a room up to now (deadlines, starting, computer seats); true when changed.
    bool Advance(RoomRow& row, int64_t now);
    ServiceReply Answer(const RoomRow& row, const std::string& account, int64_t now);
    std::shared_ptr<const Kept> Keep(const RoomRow& row);
    std::string AnswerFrom(const Kept& kept, const std::string& account, int64_t now) const;
    int64_t Now() const;

    RoomStore& store_;
    const IdentityCheck& identity_;
    FriendsStore* friends_;
    RoomOptions options_;

    mutable std::mutex keptMutex_;
    std::map<int64_t, std::shared_ptr<const Kept>> kept_;
    std::atomic<int64_t> cached_{0};
    std::atomic<int64_t> stored_{0};
    std::atomic<uint32_t> seed_{1};

    std::thread clock_;
    std::mutex clockMutex_;
    std::condition_variable clockWake_;
    bool stopping_ = false;
    int64_t lastCleanMs_ = 0;
};

}  // namespace velmora::server
