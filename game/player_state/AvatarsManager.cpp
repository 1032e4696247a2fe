/*
 * Builds a male and a female avatar list and answers lookups by id or at random. Both lookups pick
 * their list through ListOf and return a reference, falling back to a shared placeholder when that
 * list is empty. The references point into the public vectors, so changing a vector can leave them
 * dangling.
 */
#include "game/player_state/AvatarsManager.h"

#include <cstdio>

#include "engine/core/Random.h"

namespace velmora {
namespace {

constexpr int kAvatarsPerGender = 12;

std::vector<PlayerAvatar> Catalogue(const char* prefix) {
    std::vector<PlayerAvatar> list;
    for (int id = 0; id < kAvatarsPerGender; ++id) {
        char name[32];
        // The id is padded to two digits: prefix "male" with id 7 gives "Avatars/male_07".
        std::snprintf(name, sizeof name, "Avatars/%s_%02d", prefix, id);
        list.push_back({id, name});
    }
    return list;
}

// Stands in for a face when a catalogue was built empty, so callers always get one.
const PlayerAvatar kNoAvatar{0, "Avatars/none"};

}  // namespace

AvatarsManager::AvatarsManager() : AvatarsManager(Catalogue("male"), Catalogue("female")) {}

AvatarsManager::AvatarsManager(std::vector<PlayerAvatar> male, std::vector<PlayerAvatar> female)
    : maleAvatars(std::move(male)), femaleAvatars(std::move(female)) {}

const std::vector<PlayerAvatar>& AvatarsManager::ListOf(GENDER gender) const {
    return gender == GENDER::MALE ? maleAvatars : femaleAvatars;
}

const PlayerAvatar& AvatarsManager::GetAvatar(GENDER gender, int id) const {
    const auto& list = ListOf(gender);
    for (const PlayerAvatar& a : list)
        if (a.id == id)
            return a;
    return list.empty() ? kNoAvatar : list.front();
}

const PlayerAvatar& AvatarsManager::GetRandom(GENDER gender) const {
    const PlayerAvatar* a = RandomElement(ListOf(gender));
    return a ? *a : kNoAvatar;
}

}  // namespace velmora
