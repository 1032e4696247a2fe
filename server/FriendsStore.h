#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velmora::server {

// A player as the friends graph shows them: the account behind, the id the social
// layer knows them by, and what their picture is drawn from.
struct SocialPerson {
    std::string accountId;
    std::string socialId;
    std::string nick;
    int gender = 1;
    int avatar = 1;
};

enum class FriendRequestOutcome {
    Requested,      // waits for the other player
    BecameFriends,  // the other player had asked first: both are friends now
    NoSuchNick,
    Oneself,
    AlreadyAsked,
    AlreadyFriends,
};

enum class FriendAcceptOutcome { BecameFriends, NoSuchNick, NoRequest, AlreadyFriends };

// Friendships between accounts, pending requests, and the social ids and access
// tokens the desktop social layer uses. Lives in the accounts' database beside them,
// with migrations of its own, so it grows without touching the accounts' schema.
// Safe to call from many threads (a pool of connections, as the account store).
class FriendsStore {
  public:
    virtual ~FriendsStore() = default;

    // The person of an account, giving it a social id on first use; none when there
    // is no such account.
    virtual std::optional<SocialPerson> PersonOfAccount(const std::string& accountId) = 0;
    virtual std::optional<SocialPerson> PersonOfNick(const std::string& nickKey) = 0;
    virtual std::optional<SocialPerson> PersonOfSocialId(const std::string& socialId) = 0;

    // How many access tokens of one account stay valid (the newest).
    static constexpr int kTokensPerAccount = 5;
    // A new access token for the account; only its digest is stored.
    virtual std::string IssueToken(const std::string& accountId) = 0;
    virtual std::optional<std::string> AccountOfToken(const std::string& token) = 0;

    virtual FriendRequestOutcome Request(const std::string& fromAccount,
                                         const std::string& toNickKey) = 0;
    virtual FriendAcceptOutcome Accept(const std::string& accountId,
                                       const std::string& fromNickKey) = 0;
    // Makes two accounts friends at once (operators, tests).
    virtual void MakeFriends(const std::string& a, const std::string& b) = 0;

    virtual bool AreFriends(const std::string& a, const std::string& b) = 0;
    // Friends of an account in the order they became friends, at most `limit`.
    virtual std::vector<SocialPerson> FriendsOf(const std::string& accountId, int limit) = 0;
    // Players who asked this account and wait for an answer, oldest first.
    virtual std::vector<SocialPerson> RequestsTo(const std::string& accountId) = 0;
};

// The same database address as the accounts ("sqlite:PATH", "postgres://…"); runs the
// friends' migrations. Throws StoreError.
std::unique_ptr<FriendsStore> OpenFriendsStore(const std::string& url, int connections);

}  // namespace velmora::server
