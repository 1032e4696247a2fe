#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::server {

// One room as the store keeps it: a few columns to find it by and its whole state as
// one JSON text, read and written under the room's lock.
struct RoomRow {
    int64_t id = 0;
    std::string language;
    bool open = true;  // may still take players
    bool finished = false;
    int64_t version = 0;  // moves on with every write
    int64_t dueMs = 0;    // when the room next needs the server's attention (0: never)
    int64_t updatedMs = 0;
    std::string state;  // JSON
};

// What matching decided: take one of the open rooms (its index) or open a new one.
struct MatchChoice {
    int index = -1;  // -1: a new room, filled into the row handed in
    bool write = true;
};

// The rooms part of the store, beside the accounts and with its own migrations. Every
// change runs in a transaction that holds the room (a row lock in PostgreSQL, the
// write lock in SQLite), so several server processes on one PostgreSQL judge each
// move exactly once and never hand out one seat twice.
class RoomStore {
  public:
    virtual ~RoomStore() = default;

    virtual std::optional<RoomRow> Load(int64_t id) = 0;
    // Only the version: a cheap check whether a kept copy is still the latest.
    virtual std::optional<int64_t> Version(int64_t id) = 0;
    // Runs `change` on the locked room; writes it back (version + 1) when it returns
    // true. None when there is no such room.
    virtual std::optional<RoomRow> Update(int64_t id,
                                          const std::function<bool(RoomRow&)>& change) = 0;
    // Matching for a language under one lock: `choose` sees that language's open rooms,
    // oldest first, and either changes one or fills `fresh` for a new room.
    virtual RoomRow Match(
        const std::string& language,
        const std::function<MatchChoice(std::vector<RoomRow>& open, RoomRow& fresh)>& choose) = 0;
    // Rooms not finished whose due time has come, at most `limit`.
    virtual std::vector<int64_t> Due(int64_t nowMs, int limit) = 0;
    // Removes finished rooms last changed before `beforeMs`; how many. A friends room
    // that one of its players still lists stays until `listedBeforeMs`.
    virtual int64_t RemoveFinished(int64_t beforeMs, int64_t listedBeforeMs) = 0;

    // A friends room: `fresh` gets a new id and is stored, with one seat row per
    // account (in seat order), in one transaction.
    virtual RoomRow Create(RoomRow fresh, const std::vector<std::string>& accounts) = 0;
    // The friends rooms the account sits in and has not unmarked, the latest change
    // first, at most `limit`; without their state (Load a room whose kept copy is older).
    virtual std::vector<RoomRow> Listed(const std::string& account, int limit) = 0;
    // Takes the room off the account's list. None when there is no such room; false
    // when the account has no seat in it.
    virtual std::optional<bool> Unmark(int64_t id, const std::string& account) = 0;
};

// The same database address as the accounts ("sqlite:PATH", "postgres://…"); runs
// the rooms' migrations. Throws StoreError.
std::unique_ptr<RoomStore> OpenRoomStore(const std::string& url, int connections);

}  // namespace velmora::server
