#pragma once

#include <string_view>

namespace velmora::server {

// The operation numbers ("t") of the rooms-and-moves script. 3 is no operation.
enum class RoomOperation {
    FindGame = 0,
    NewMove = 1,
    GetRoomState = 2,
    CreateFacebookGame = 4,
    GetWithFriendsGames = 5,
    UnmarkFriendsGame = 6,
};

// "FindGame" for 0; empty for a number that is no operation.
inline std::string_view RoomOperationName(int operation) {
    switch (static_cast<RoomOperation>(operation)) {
        case RoomOperation::FindGame:
            return "FindGame";
        case RoomOperation::NewMove:
            return "NewMove";
        case RoomOperation::GetRoomState:
            return "GetRoomState";
        case RoomOperation::CreateFacebookGame:
            return "CreateFacebookGame";
        case RoomOperation::GetWithFriendsGames:
            return "GetWithFriendsGames";
        case RoomOperation::UnmarkFriendsGame:
            return "UnmarkFriendsGame";
    }
    return {};
}

}  // namespace velmora::server
