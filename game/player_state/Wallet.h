#pragma once

#include <cstdint>

#include "engine/core/Event.h"

namespace velmora {

struct PlayerData;

// The player's money and hints, kept in the player record (money, gems,
// infinityGems) and never saved from here: whoever changes a balance saves the
// record afterwards. Every amount counts by its absolute value. Without a record (no
// world) the balances read 0 and nothing changes.
class Wallet {
  public:
    static inline Event<std::int32_t> OnMoneyAmountChanged;
    static inline Event<std::int32_t> OnHintsAmountChanged;

    static std::int32_t Money();
    static void SetMoney(std::int32_t value);  // no event
    static std::int32_t Hints();
    static void SetHints(std::int32_t value);  // no event
    static bool InfinityHints();
    // Raises OnHintsAmountChanged with the hint balance.
    static void SetInfinityHints(bool value);

    static void AddMoney(std::int64_t amount);
    static void AddHints(std::int64_t amount);
    // True when unlimited (nothing taken, no event) or taken; false, with nothing
    // changed, when the balance is smaller than the amount.
    static bool ConsumeHints(std::int64_t amount);

    // The record the balances live in; the run's preferences unless a tool or test
    // hands in its own (nullptr: back to the preferences).
    static void UseRecord(PlayerData* record);
    static PlayerData* Record();
};

}  // namespace velmora
