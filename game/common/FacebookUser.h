#pragma once

#include <string>

namespace velmora {

// One social-network account: the player or a friend.
struct FacebookUser {
    std::string userId;
    std::string userName;
    std::string userPhotoUrl;  // empty when the network gave none
    std::string userPhoto;     // picture name of the downloaded photo; empty until then
    bool photoDownloaded = false;
};

}  // namespace velmora
