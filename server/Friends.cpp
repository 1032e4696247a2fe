/*
 * Answers the friends script and the social graph from the FriendsStore. Handle checks the JSON
 * body, then the caller's identity token, then that the account exists, and only then acts on the
 * operation. SocialLogin hands out the access token that Graph asks for on "me" and "me/friends";
 * the people listed there carry PictureUrl links, which lead back to Graph's public picture path.
 * Rendered pictures are shared between threads behind picturesMutex_. Both entry points turn a
 * StoreError into a 500 answer, while AddByNicks lets it through to its caller.
 */
#include "server/Friends.h"

#include <nlohmann/json.hpp>

#include "server/NickRules.h"
#include "server/ServerLog.h"
#include "server/Store.h"

namespace velmora::server {
namespace {

using nlohmann::json;

constexpr int kPictureSize = 200;
constexpr int kMaxFriends = 100;

ServiceReply Answer(json body) {
    body["result"] = 0;
    body["err_code"] = 0;
    return {200, body.dump()};
}

// The social network's error shape: the game only logs the message.
GetReply GraphError(int status, const std::string& message) {
    json error = {{"error", {{"message", message}, {"type", "OAuthException"}, {"code", 190}}}};
    return {status, error.dump(), "application/json"};
}

// A Host header the client sent, when it looks like one (name or address, a port).
bool IsHost(const std::string& host) {
    if (host.empty() || host.size() > 255)
        return false;
    for (char c : host)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '-' ||
              c == '[' || c == ']'))
            return false;
    return true;
}

// An empty string is refused too, so a caller that goes on to std::stoi has at least one digit.
bool IsDigits(std::string_view s, size_t maxSize) {
    if (s.empty() || s.size() > maxSize)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

}  // namespace

// A number outside the enum matches no case and gives an empty view.
std::string_view FriendsOperationName(int operation) {
    switch (static_cast<FriendsOperation>(operation)) {
        case FriendsOperation::SocialLogin:
            return "SocialLogin";
        case FriendsOperation::RequestFriend:
            return "RequestFriend";
        case FriendsOperation::AcceptFriend:
            return "AcceptFriend";
        case FriendsOperation::FriendRequests:
            return "FriendRequests";
    }
    return {};
}

// The store and the identity check are kept by reference and must outlive the service.
FriendsService::FriendsService(FriendsStore& store, const IdentityCheck& identity,
                               std::string listen, int port)
    : store_(store), identity_(identity), fallbackHost_(listen + ":" + std::to_string(port)) {}

ServiceReply FriendsService::Handle(int operation, std::string_view raw, std::string_view token) {
    if (!raw.empty() && raw.back() == '\0')
        raw.remove_suffix(1);
    json body = json::parse(raw, nullptr, false);
    if (!body.is_object())
        return {400, Refusal(RefusalCode::kMalformed)};
    auto idIt = body.find("google_id");
    if (idIt == body.end() || !idIt->is_string() || !IsAccountId(idIt->get<std::string>()))
        return {400, Refusal(RefusalCode::kMalformed)};
    const std::string id = idIt->get<std::string>();
    // The token must belong to the id in the body; from here on that id stands for the caller in
    // the store calls.
    if (!identity_.Verify(id, token))
        return {403, Refusal(RefusalCode::kIdentity)};

    // The type is tested before get_ref, which throws on anything but a string, and the catch
    // below takes only StoreError. The limit of 64 counts bytes, not characters.
    auto nickOf = [&](std::string& nick) {
        auto it = body.find("name");
        if (it == body.end() || !it->is_string() || it->get_ref<const std::string&>().size() > 64)
            return false;
        nick = it->get<std::string>();
        return true;
    };

    try {
        // Besides finding the caller, this gives an account its social id when it has none yet, so
        // SocialLogin can answer with me->socialId.
        auto me = store_.PersonOfAccount(id);
        if (!me)
            return {200, Refusal(RefusalCode::kNoAccount)};
        switch (static_cast<FriendsOperation>(operation)) {
            case FriendsOperation::SocialLogin:
                return Answer(
                    {{"social_id", me->socialId}, {"access_token", store_.IssueToken(id)}});
            case FriendsOperation::RequestFriend: {
                std::string nick;
                if (!nickOf(nick))
                    return {400, Refusal(RefusalCode::kMalformed)};
                // The store looks players up by nick key, so the nick as typed has to go through
                // NickRules::Key first.
                switch (store_.Request(id, NickRules::Key(nick))) {
                    case FriendRequestOutcome::Requested:
                        return Answer({{"status", "requested"}});
                    case FriendRequestOutcome::BecameFriends:
                        return Answer({{"status", "friends"}});
                    case FriendRequestOutcome::NoSuchNick:
                        return {200, Refusal(FriendsRefusal::kNoSuchNick)};
                    case FriendRequestOutcome::Oneself:
                        return {200, Refusal(FriendsRefusal::kOneself)};
                    case FriendRequestOutcome::AlreadyAsked:
                        return {200, Refusal(FriendsRefusal::kAlreadyAsked)};
                    case FriendRequestOutcome::AlreadyFriends:
                        return {200, Refusal(FriendsRefusal::kAlreadyFriends)};
                }
                // Reached only by an outcome without a case above; it then ends in the final 400.
                break;
            }
            case FriendsOperation::AcceptFriend: {
                std::string nick;
                if (!nickOf(nick))
                    return {400, Refusal(RefusalCode::kMalformed)};
                switch (store_.Accept(id, NickRules::Key(nick))) {
                    case FriendAcceptOutcome::BecameFriends:
                        return Answer({{"status", "friends"}});
                    case FriendAcceptOutcome::NoSuchNick:
                        return {200, Refusal(FriendsRefusal::kNoSuchNick)};
                    case FriendAcceptOutcome::NoRequest:
                        return {200, Refusal(FriendsRefusal::kNoRequest)};
                    case FriendAcceptOutcome::AlreadyFriends:
                        return {200, Refusal(FriendsRefusal::kAlreadyFriends)};
                }
                break;
            }
            case FriendsOperation::FriendRequests: {
                // Starting from an explicit array makes an empty result appear as [] rather than
                // null.
                json list = json::array();
                for (const auto& p : store_.RequestsTo(id))
                    list.push_back({{"name", p.nick}});
                return Answer({{"requests", list}});
            }
        }
    } catch (const StoreError& e) {
        ServerLog::Error(std::string("friends: ") + e.what());
        return {500, Refusal(RefusalCode::kServerError)};
    }
    // An operation number without a case ends here, after the identity and account checks, so
    // those refusals take precedence over this one.
    return {400, Refusal(RefusalCode::kUnknownOperation)};
}

std::string FriendsService::PictureUrl(const GetRequest& request,
                                       const SocialPerson& person) const {
    // The host ends up in a link given back to the client, so a header with other characters, or
    // none at all, is replaced by the listen address and port. For social id 123 the link ends in
    // "/graph/picture/123.png", which Graph answers with the PNG.
    const std::string& host = IsHost(request.host) ? request.host : fallbackHost_;
    return "http://" + host + kGraphPrefix + "picture/" + person.socialId + ".png";
}

// Draws a gender and avatar pair on first use and keeps the bytes. Returning a reference past the
// lock works because std::map does not move its nodes and no entry is erased or changed later;
// adding eviction would need a copy here. Drawing happens under the lock, so two requests for a
// new pair do not both render it.
const std::string& FriendsService::Picture(int gender, int avatar) {
    std::lock_guard lock(picturesMutex_);
    auto key = std::make_pair(gender, avatar);
    auto it = pictures_.find(key);
    if (it == pictures_.end())
        it = pictures_.emplace(key, RenderAvatarPng(gender, avatar, kPictureSize)).first;
    return it->second;
}

GetReply FriendsService::Graph(const GetRequest& request) {
    // The path must start with kGraphPrefix, since the cut goes by length alone:
    // "/graph/me/friends" becomes "me/friends".
    std::string_view path(request.path);
    path.remove_prefix(std::string_view(kGraphPrefix).size());
    try {
        // Pictures are public, as the social network's are: the id is no secret.
        if (path.starts_with("picture/") && path.ends_with(".png")) {
            // 8 is the length of "picture/" and 12 adds that of ".png": "picture/123.png" has 15
            // characters, so 3 are taken from position 8, giving "123". Prefix and suffix cannot
            // overlap, so the length never drops below zero; "picture/.png" gives an empty id,
            // which IsDigits refuses.
            std::string_view id = path.substr(8, path.size() - 12);
            if (!IsDigits(id, 20))
                return {404, "", "text/plain"};
            auto person = store_.PersonOfSocialId(std::string(id));
            if (!person)
                return {404, "", "text/plain"};
            const std::string& png = Picture(person->gender, person->avatar);
            if (png.empty())
                return {500, "", "text/plain"};
            return {200, png, "image/png"};
        }

        // From here on the caller must present a token. Those from IssueToken have 48 digits, well
        // within the limit of 64.
        auto tokenIt = request.params.find("access_token");
        if (tokenIt == request.params.end() || tokenIt->second.size() > 64)
            return GraphError(401, "An access token is required");
        auto account = store_.AccountOfToken(tokenIt->second);
        if (!account)
            return GraphError(401, "Invalid access token");

        // The link sits under picture.data.url, the nesting the game reads.
        auto user = [&](const SocialPerson& p) {
            return json{{"id", p.socialId},
                        {"name", p.nick},
                        {"picture", {{"data", {{"url", PictureUrl(request, p)}}}}}};
        };
        if (path == "me") {
            // A token can outlast its account row; that is answered like an unknown token.
            auto me = store_.PersonOfAccount(*account);
            if (!me)
                return GraphError(401, "Invalid access token");
            return {200, user(*me).dump(), "application/json"};
        }
        if (path == "me/friends") {
            int limit = kMaxFriends;
            if (auto it = request.params.find("limit"); it != request.params.end()) {
                // Four digits at most keep std::stoi from overflowing. "25" gives 25, "9999" is
                // cut to kMaxFriends, and "0" gives an empty list.
                if (!IsDigits(it->second, 4))
                    return GraphError(400, "Invalid limit");
                limit = std::min(kMaxFriends, std::stoi(it->second));
            }
            json data = json::array();
            // FriendsOf returns the oldest friendships first, so a small limit leaves out the
            // newest ones.
            for (const auto& p : store_.FriendsOf(*account, limit))
                data.push_back(user(p));
            return {200, json{{"data", data}}.dump(), "application/json"};
        }
        return GraphError(404, "Unknown path");
    } catch (const StoreError& e) {
        ServerLog::Error(std::string("friends graph: ") + e.what());
        return GraphError(500, "Server error");
    }
}

bool FriendsService::AddByNicks(FriendsStore& store, const std::string& a, const std::string& b,
                                std::string& error) {
    auto first = store.PersonOfNick(NickRules::Key(a));
    auto second = store.PersonOfNick(NickRules::Key(b));
    if (!first || !second) {
        // If both nicks are unknown, the message names the first.
        error = "no player has the nick " + (first ? b : a);
        return false;
    }
    // Compared by account rather than by text, because two spellings may share one nick key.
    if (first->accountId == second->accountId) {
        error = "a player cannot be their own friend";
        return false;
    }
    // A pair that is already friends is left as it is and still counts as success.
    store.MakeFriends(first->accountId, second->accountId);
    return true;
}

}  // namespace velmora::server
