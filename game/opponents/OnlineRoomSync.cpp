#include "game/opponents/OnlineRoomSync.h"

#include <algorithm>
#include <charconv>

#include "engine/core/Log.h"
#include "engine/scene/Bind.h"
#include "engine/scene/World.h"
#include "game/game_room/GameRoomController.h"
#include "game/game_room/GameRoomSetup.h"
#include "game/game_room/InterfaceFactory.h"
#include "game/localization/LanguageController.h"
#include "game/opponents/InGameBotRemote.h"
#include "game/opponents/NetworkRoomConnection.h"
#include "game/rules/RoomReferee.h"
#include "game/server_client/NetworkProblemPanels.h"

namespace velmora {
namespace {

// The network-problems panel over the scene's panels (the no-internet one when the
// device has no network).
void ShowProblemsPanel(Node& from, std::function<void()> continuation) {
    Node* parent = InterfaceFactory::Shared().panelsParent.Get();
    if (!parent) {
        parent = &from;
        while (parent->parent())
            parent = parent->parent();
    }
    NetworkProblemPanels::Show(*parent, std::move(continuation));
}

}  // namespace

std::vector<int> OnlineRoomSync::MoneyUpTo(const NetworkGameRoomData& room, int lastMoveId,
                                           std::string_view upperSentence,
                                           const std::string& language) {
    std::vector<int> money(room.users.size(), 0);
    rules::RoomRules rules;
    rules.language = language;
    rules::BoardState board = rules::BoardState::FromSentence(upperSentence);
    for (const auto& move : room.moves) {
        if (move.move_id > lastMoveId)
            break;
        if (move.turn < 0 || static_cast<size_t>(move.turn) >= money.size())
            continue;
        int& seat = money[static_cast<size_t>(move.turn)];
        if (move.state == rules::WireKind::ChooseVowel) {
            seat = rules::ClampMoney(static_cast<std::int64_t>(seat) - rules::kVowelPrice);
            board.Uncover(move.ActionText());
        } else if (move.state == rules::WireKind::SpinWheel) {
            int field = 0;
            const std::string text = move.ActionText();
            if (std::from_chars(text.data(), text.data() + text.size(), field).ec != std::errc{})
                continue;
            const CashType cash = rules::RoomRules::CashOf(field);
            const int value = rules.ValueOf(field);
            if (rules::IsLosingField(cash))
                seat = rules::MoneyAfterLosingField(cash, value, seat);
            else if (move.letter && !move.letter->empty())
                seat = rules::MoneyAfterConsonant(cash, value, board.Uncover(*move.letter), seat);
        }
    }
    return money;
}

void OnlineRoomSync::Awake() {
    Connect();
}

void OnlineRoomSync::Connect() {
    engine_ = node()->GetComponent<GameRoomController>();
    setup_ = node()->GetComponent<GameRoomSetup>();
    if (!engine_ || !setup_ || !setup_->networkRoomData)
        return;
    connection_ = node()->GetComponent<NetworkRoomConnection>();
    if (!connection_)
        connection_ = node()->AddComponent<NetworkRoomConnection>();
    connection_->newMoveResponse = Bind(this, &OnlineRoomSync::OnSetMoveResponse);
    engine_->moveProcessPreprocessor = Bind(this, &OnlineRoomSync::SendLocalPlayerMove);
    engine_->updateGameRoom = Bind(this, &OnlineRoomSync::UpdateGameRoom);
    engine_->setupGameState = Bind(this, &OnlineRoomSync::SetupGameState);
    GameRoomSetup* setup = setup_;
    WeakRef<GameRoomSetup> weakSetup(setup);
    // The local turn's time is what the server gives it.
    engine_->roomTimeLeft = [weakSetup]() -> float {
        GameRoomSetup* s = weakSetup.Get();
        return s && s->networkRoomData ? static_cast<float>(s->networkRoomData->time_left) : 0.f;
    };
    setup_->remotePlayerFactory =
        [](const NetworkUser& seat) -> std::unique_ptr<InGamePlayerLocal> {
        auto remote = std::make_unique<InGameBotRemote>();
        remote->Setup(seat.turn);
        return remote;
    };
}

const NetworkGameRoomData* OnlineRoomSync::Room() const {
    return setup_ && setup_->networkRoomData ? &*setup_->networkRoomData : nullptr;
}

void OnlineRoomSync::SendLocalPlayerMove() {
    if (!engine_ || !setup_ || !setup_->networkRoomData || !connection_)
        return;
    InGamePlayerLocal* player = engine_->CurrentPlayer();
    if (!player || player->IsBot())
        return;
    NetworkGameRoomData& room = *setup_->networkRoomData;
    const int last = room.moves.empty() ? 0 : room.moves.back().move_id;
    // The next number after everything known: the room as last heard of, and our own
    // moves sent since. (Counting this turn's moves on top of the room would number a
    // move twice over when a late poll answer already holds our first one.)
    const int id = std::max(last, lastSentId_) + 1;
    const ActionResult& result = player->Action_result();

    NetworkMove move;
    switch (player->State()) {
        case AI_bot_state::choose_vowel: {
            const auto* vowel = std::get_if<std::string>(&result);
            if (!vowel)
                return;
            move.state = rules::WireKind::ChooseVowel;
            move.SetOutcome(*vowel);
            move.letter = *vowel;
            break;
        }
        case AI_bot_state::correct_guess_sentence: {
            const auto* right = std::get_if<bool>(&result);
            move.state = rules::WireKind::GuessSentece;
            move.SetOutcome(right && *right ? room.question.Question()
                                            : std::string(InGameBotRemote::INCORRECT_MESSAGE));
            break;
        }
        case AI_bot_state::spin_wheel: {
            const auto* piece = std::get_if<WheelPiece>(&result);
            // A field that pays goes with the consonant that follows, as one move.
            if (!piece || !WheelHelper::IsLoosingPiece(*piece))
                return;
            move.state = rules::WireKind::SpinWheel;
            move.SetOutcome(static_cast<int>(piece->Type()));
            break;
        }
        case AI_bot_state::choose_letter: {
            const auto* consonant = std::get_if<std::string>(&result);
            if (!consonant)
                return;
            move.state = rules::WireKind::SpinWheel;
            move.SetOutcome(static_cast<int>(engine_->WheelPrize().Type()));
            move.letter = *consonant;
            break;
        }
        case AI_bot_state::pass:
            move.state = rules::WireKind::Pass;
            move.SetOutcome(true);
            break;
        default:
            return;
    }
    move.move_id = id;
    lastSentId_ = id;
    // The seat we play: the room's turn may be stale while our own turn runs.
    move.turn = room.user_turn;
    ++sendLocalDataIndex_;
    outbox_.push_back(std::move(move));
    if (!moveInFlight_)
        SendHead();
    Log::Info(std::to_string(last) + "  networkRoomData Moves Count");
}

void OnlineRoomSync::SetupGameState() {
    if (!engine_ || !setup_ || !setup_->networkRoomData)
        return;
    const NetworkGameRoomData& room = *setup_->networkRoomData;
    const NetworkMove* own = nullptr;
    for (const auto& move : room.moves)
        if (move.turn == room.user_turn)
            own = &move;
    // The room's scores hold every move made so far, also the ones after our last,
    // which the remote seats are about to play out again on top of them. So the seats
    // start from their money as it stood at our last move (at the start, when we have
    // not moved), counted by the rules the server judges with.
    const int replayedFrom = own ? own->move_id : 0;
    if (!room.moves.empty() && room.moves.back().move_id > replayedFrom) {
        const std::vector<int> money =
            MoneyUpTo(room, replayedFrom, engine_->GetGameInfo().sentence,
                      LanguageController::Instance().Language());
        const auto& players = engine_->InGamePlayers();
        for (size_t i = 0; i < players.size() && i < money.size(); ++i)
            players[i]->SetMoney(money[i]);
    }
    if (!own)
        return;  // we have not moved yet: play starts at seat 0
    std::vector<std::string> letters;
    for (const auto& move : room.moves) {
        if (move.move_id > own->move_id)
            break;
        std::string letter;
        if (move.state == rules::WireKind::ChooseVowel)
            letter = move.ActionText();
        else if (move.state == rules::WireKind::SpinWheel && move.letter)
            letter = *move.letter;
        if (letter.empty())
            continue;
        if (IGameRoomBoard* board = engine_->Board())
            board->UncoverLetter(letter, false);
        letters.push_back(std::move(letter));
    }
    engine_->SetKeyboardLetters(std::move(letters));
    for (const auto& player : engine_->InGamePlayers())
        if (player->IsBot())
            if (auto* ai = dynamic_cast<IPlayerAI*>(player.get()))
                ai->SetMoveID(own->move_id);
    lastSentId_ = std::max(lastSentId_, own->move_id);
    const int seats = static_cast<int>(engine_->InGamePlayers().size());
    // Left in the middle of our own turn (a vowel bought, a letter that was right):
    // nothing after our last move, and the room still waits for us, so the turn that
    // starts is ours again. Otherwise it is the next seat's, whose moves the polls
    // bring and the remote seats play out.
    const bool ourTurnGoesOn = room.turn == room.user_turn && &room.moves.back() == own;
    if (ourTurnGoesOn && seats > 0)
        engine_->SetTurn((room.user_turn - 1 + seats) % seats);
    else
        engine_->SetTurn(own->turn);
}

void OnlineRoomSync::SendHead() {
    if (outbox_.empty() || !connection_ || !setup_ || !setup_->networkRoomData)
        return;
    moveInFlight_ = true;
    connection_->SendMove(setup_->networkRoomData->room_id, {outbox_.front()});
}

void OnlineRoomSync::UpdateGameRoom() {
    if (!engine_ || !setup_ || !setup_->networkRoomData || !connection_)
        return;
    if (isRoomRequested_)
        return;
    isRoomRequested_ = true;
    CancelInvoke(kPollInvoke);
    connection_->UpdateRoom(setup_->networkRoomData->room_id,
                            Bind(this, &OnlineRoomSync::FastGameRoomUpdated));
}

void OnlineRoomSync::FastGameRoomUpdated(bool received, std::optional<NetworkGameRoomData> data) {
    if (!engine_ || !setup_)
        return;
    isRoomRequested_ = false;
    if (!received || !data) {
        if (++pollFailures_ > kRetries) {
            ShowNetworkProblems();
            return;
        }
        Invoke(kPollInvoke, kPollSeconds, Bind(this, &OnlineRoomSync::UpdateGameRoom));
        return;
    }
    pollFailures_ = 0;
    NetworkGameRoomData& kept = *setup_->networkRoomData;
    // An answer from before one we already have (a move list that shrinks) is stale.
    if (data->room_id != kept.room_id || data->moves.size() < kept.moves.size()) {
        Log::Warning("Room answer older than the one we hold; ignored");
    } else {
        kept = std::move(*data);
    }
    if (engine_->IsLevelOver())
        return;
    if (kept.finished > 0 && !kept.winner) {
        // Everybody else has left: nobody can win any more, the game is over here too.
        Log::Info("The room finished without a winner");
        engine_->EndLevelNow();
        return;
    }
    if (!engine_->UpdatingRoomDataEnabled())
        return;
    if (auto* remote = dynamic_cast<InGameBotRemote*>(engine_->CurrentPlayer()))
        remote->OnDataReceived(kept);
    Invoke(kPollInvoke, kPollSeconds, Bind(this, &OnlineRoomSync::UpdateGameRoom));
}

void OnlineRoomSync::OnSetMoveResponse(bool ok) {
    moveInFlight_ = false;
    if (ok) {
        moveFailures_ = 0;
        if (!outbox_.empty())
            outbox_.pop_front();
        SendHead();
        return;
    }
    if (++moveFailures_ > kRetries) {
        outbox_.clear();
        ShowNetworkProblems();
        return;
    }
    moveInFlight_ = true;  // held until the same move goes again
    Invoke(kResendInvoke, kPollSeconds, Bind(this, &OnlineRoomSync::SendHead));
}

void OnlineRoomSync::ShowNetworkProblems() {
    ++problemsShown_;
    Log::Warning("Online room: the server did not answer or refused");
    ShowProblemsPanel(*node(), Bind(this, [this] {
        if (loadScene) {
            loadScene(kMainMenuScene);
            return;
        }
        if (World* world = World::Current(); world && world->HasScene(kMainMenuScene))
            world->LoadScene(kMainMenuScene);
    }));
}

}  // namespace velmora
