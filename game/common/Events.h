#pragma once

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "game/common/FacebookUser.h"

namespace velmora {

// Shared events between screens that do not know each other. Listeners subscribe
// while they are active and keep the token, so a screen that goes stops listening.
struct Events {
    struct Base {
        // A hot-seat spot was taken or freed by the player.
        static inline Event<> HotSeatSpotStateChanged;

        // The social layer: after a login attempt (logged in or not); a user's photo
        // is there; the friends list was read (ids); the list and every photo are done.
        static inline Event<bool> OnFacebookLogin;
        static inline Event<const FacebookUser&> OnFacebookFriendInitialized;
        static inline Event<const std::vector<std::string>&> OnFacebookFriendsReceived;
        static inline Event<const std::vector<FacebookUser>&> OnFacebookFriendsDownloadedCompleted;

        // The friends-game creator's friend panels.
        static inline Event<const FacebookUser&> OnFriendSelected;
        static inline Event<const FacebookUser&> OnFriendDeselected;
        static inline Event<int> OnSelectedFriendsAmountChanged;
    };
    struct UI {
        // The summary panel's two buttons.
        static inline Event<> SummaryPanelContinue;
        static inline Event<> SummaryPanelRestart;
    };
};

}  // namespace velmora
