/*
 * Reads and changes the balances inside a player record that it looks up afresh on each call, so
 * no balance is cached here. The Add methods clamp their result to the 32-bit range, and changes
 * made through them or ConsumeHints are followed by an event with the new balance. The record must
 * outlive its use here, as only a raw pointer is held.
 */
#include "game/player_state/Wallet.h"

#include <cstdlib>
#include <limits>

#include "game/player_state/PlayerData.h"
#include "game/player_state/UserPreferences.h"

namespace velmora {
namespace {

PlayerData* gRecord = nullptr;

std::int64_t Magnitude(std::int64_t amount) {
    return amount < 0 ? -amount : amount;
}

// Balances are 32-bit in the record; a sum past the top stays at the top rather than
// wrapping into a negative balance.
std::int32_t Saturate(std::int64_t value) {
    if (value > std::numeric_limits<std::int32_t>::max())
        return std::numeric_limits<std::int32_t>::max();
    if (value < 0)
        return 0;
    return static_cast<std::int32_t>(value);
}

}  // namespace

void Wallet::UseRecord(PlayerData* record) {
    gRecord = record;
}

PlayerData* Wallet::Record() {
    // A record handed in through UseRecord wins, and the preferences service is then not even
    // asked for.
    if (gRecord)
        return gRecord;
    UserPreferences* prefs = UserPreferences::Instance();
    return prefs ? &prefs->playerData : nullptr;
}

std::int32_t Wallet::Money() {
    PlayerData* d = Record();
    return d ? d->money : 0;
}

void Wallet::SetMoney(std::int32_t value) {
    if (PlayerData* d = Record())
        d->money = value;
}

std::int32_t Wallet::Hints() {
    PlayerData* d = Record();
    return d ? d->gems : 0;
}

void Wallet::SetHints(std::int32_t value) {
    if (PlayerData* d = Record())
        d->gems = value;
}

bool Wallet::InfinityHints() {
    PlayerData* d = Record();
    return d && d->infinityGems;
}

void Wallet::SetInfinityHints(bool value) {
    PlayerData* d = Record();
    if (!d)
        return;
    d->infinityGems = value;
    // The gem count is unchanged here; the event makes listeners look at the flag again.
    OnHintsAmountChanged.Invoke(d->gems);
}

void Wallet::AddMoney(std::int64_t amount) {
    PlayerData* d = Record();
    if (!d)
        return;
    // Widened before adding, as a 32-bit sum could overflow: 2,147,483,600 + 100 ends at
    // 2,147,483,647. An amount of -5 adds 5.
    d->money = Saturate(static_cast<std::int64_t>(d->money) + Magnitude(amount));
    OnMoneyAmountChanged.Invoke(d->money);
}

void Wallet::AddHints(std::int64_t amount) {
    PlayerData* d = Record();
    if (!d)
        return;
    d->gems = Saturate(static_cast<std::int64_t>(d->gems) + Magnitude(amount));
    OnHintsAmountChanged.Invoke(d->gems);
}

bool Wallet::ConsumeHints(std::int64_t amount) {
    PlayerData* d = Record();
    if (!d)
        return false;
    // Tested before the balance, so an unlimited player passes even with 0 gems.
    if (d->infinityGems)
        return true;
    const std::int64_t take = Magnitude(amount);
    if (d->gems < take)
        return false;
    d->gems = static_cast<std::int32_t>(d->gems - take);
    OnHintsAmountChanged.Invoke(d->gems);
    return true;
}

}  // namespace velmora
