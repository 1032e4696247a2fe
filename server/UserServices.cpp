/*
 * Answers the game client's account requests: an operation number, a raw JSON body and an identity
 * token go in, an HTTP status and a JSON reply come out. Handle parses the body, checks the
 * account id and the token, and only then passes the work to Answer, which reads the operation's
 * own fields, calls the store and builds the reply. The field readers throw Malformed, which
 * Handle turns into a 400, while refusals by the game's rules travel as 200 with a result of -1.
 * Writes that can change the ranking are followed by a NoteWrite.
 */
#include "server/UserServices.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <limits>
#include <optional>

#include "engine/formats/Sha1.h"
#include "server/Crypto.h"
#include "server/ServerLog.h"

namespace velmora::server {

namespace {

using nlohmann::json;

// A copy that was never saved must lose against any device's copy at login, or a
// player who played before registering would get a blank server copy back.
constexpr const char* kNeverSaved = "1900-01-01 00:00:00";

// Thrown for a body that is not what the operation needs; becomes HTTP 400.
struct Malformed {
    std::string why;
};

// The limit counts UTF-8 bytes, not characters, so a 256-byte name holds 128 two-byte letters. An
// empty text passes.
std::string RequireText(const json& body, const char* key, size_t maxBytes) {
    auto it = body.find(key);
    if (it == body.end() || !it->is_string())
        throw Malformed{std::string(key) + " is not a text"};
    const auto& text = it->get_ref<const std::string&>();
    if (text.size() > maxBytes)
        throw Malformed{std::string(key) + " is too long"};
    return text;
}

int RequireInt(const json& body, const char* key, int64_t min = std::numeric_limits<int>::min(),
               int64_t max = std::numeric_limits<int>::max()) {
    auto it = body.find(key);
    if (it == body.end() || !(it->is_number_integer() || it->is_number_unsigned()))
        throw Malformed{std::string(key) + " is not an integer"};
    // Tested as unsigned first: 18446744073709551615 read as int64_t would become -1 and pass the
    // default lower bound. This needs max to be zero or more, or its cast would wrap to a huge
    // limit.
    if (it->is_number_unsigned() && it->get<uint64_t>() > static_cast<uint64_t>(max))
        throw Malformed{std::string(key) + " is out of range"};
    int64_t v = it->get<int64_t>();
    if (v < min || v > max)
        throw Malformed{std::string(key) + " is out of range"};
    return static_cast<int>(v);
}

std::string Ok() {
    return R"({"result":0,"err_code":0})";
}

}  // namespace

std::string_view UserOperationName(int operation) {
    switch (static_cast<UserOperation>(operation)) {
        case UserOperation::Register:
            return "Register";
        case UserOperation::Login:
            return "Login";
        case UserOperation::SetUserScore:
            return "SetUserScore";
        case UserOperation::GetRanking:
            return "GetRanking";
        case UserOperation::SaveProgress:
            return "SaveProgress";
        case UserOperation::SetAvatar:
            return "SetAvatar";
        case UserOperation::GetRankingPosition:
            return "GetRankingPosition";
        case UserOperation::SetFacebookId:
            return "SetFacebookId";
        case UserOperation::RegisterDevice:
            return "RegisterDevice";
    }
    return {};
}

std::string Refusal(int errCode) {
    return json{{"result", -1}, {"err_code", errCode}}.dump();
}

// The length test comes first, which keeps the indexes below it inside the text.
bool IsDateTime(std::string_view t) {
    if (t.size() != 19 || t[4] != '-' || t[7] != '-' || t[10] != ' ' || t[13] != ':' ||
        t[16] != ':')
        return false;
    // Reads len digits from at and tests the value against lo and hi: "07" gives 0, then 0 * 10 +
    // 7 = 7, a valid month, while "13" is over 12. A sign or a blank fails the digit test.
    auto field = [&](size_t at, size_t len, int lo, int hi) {
        int v = 0;
        for (size_t i = at; i < at + len; ++i) {
            if (t[i] < '0' || t[i] > '9')
                return false;
            v = v * 10 + (t[i] - '0');
        }
        return v >= lo && v <= hi;
    };
    return field(0, 4, 1, 9999) && field(5, 2, 1, 12) && field(8, 2, 1, 31) &&
           field(11, 2, 0, 23) && field(14, 2, 0, 59) && field(17, 2, 0, 59);
}

// The text whose SHA-1 a progress save must carry. The parts are joined without separators, with
// the id twice: id 42, world 3, level 7 and cash 150 start as "4237150" + "42", then come date and
// salt. Order and number format must stay as the client has them, or its saves are refused with
// kBadHash.
std::string SecureStringText(std::string_view accountId, int world, int level, int cash,
                             std::string_view date, std::string_view salt) {
    std::string text(accountId);
    text += std::to_string(world);
    text += std::to_string(level);
    text += std::to_string(cash);
    text += accountId;
    text += date;
    text += salt;
    return text;
}

// The store is held by reference and must outlive this object. An empty now falls back to the
// system clock, in whole seconds since 1970; progress saves are judged against that time.
UserServices::UserServices(AccountStore& store, Ranking& ranking, const NickRules& nicks,
                           const IdentityCheck& identity, std::string salt, ProgressRules rules,
                           std::function<int64_t()> now)
    : store_(store),
      ranking_(ranking),
      nicks_(nicks),
      identity_(identity),
      salt_(std::move(salt)),
      rules_(rules),
      now_(now ? std::move(now) : std::function<int64_t()>([] {
          return std::chrono::duration_cast<std::chrono::seconds>(
                     std::chrono::system_clock::now().time_since_epoch())
              .count();
      })) {}

// Refuses a save or avatar that the rules do not believe and marks the account. The flag keeps its
// first reason, since an account already flagged skips the block. NoteWrite follows because the
// ranking leaves flagged accounts out, so its contents change.
ServiceReply UserServices::Implausible(const std::string& id, const Account& account,
                                       const std::string& why) {
    // Logged once: a client that keeps sending the same lie fills no log.
    if (account.flag.empty()) {
        ServerLog::Warning("account " + id + " flagged, save refused: " + why);
        store_.SetFlag(id, why);
        ranking_.NoteWrite();
    }
    return {200, Refusal(RefusalCode::kImplausible)};
}

ServiceReply UserServices::Handle(int operation, std::string_view raw, std::string_view token) {
    auto op = static_cast<UserOperation>(operation);
    try {
        // Answered before the body and token are looked at, so the ranking list needs neither.
        if (op == UserOperation::GetRanking)
            return {200, *ranking_.TopReply()};

        switch (op) {
            case UserOperation::Register:
            case UserOperation::Login:
            case UserOperation::SaveProgress:
            case UserOperation::SetAvatar:
            case UserOperation::GetRankingPosition:
            case UserOperation::SetFacebookId:
                break;
            default:
                // SetUserScore would let a client set its own money; nothing sends it,
                // nor RegisterDevice.
                return {400, Refusal(RefusalCode::kUnknownOperation)};
        }

        // The client sends a single zero byte for "no body".
        while (!raw.empty() && raw.back() == '\0')
            raw.remove_suffix(1);
        // With exceptions off, bad JSON comes back as a discarded value, so it takes the Malformed
        // path and not the 500 one below.
        json body = json::parse(raw.begin(), raw.end(), nullptr, false);
        if (body.is_discarded() || !body.is_object())
            throw Malformed{"not a JSON object"};
        std::string id = RequireText(body, "google_id", 40);
        if (!IsAccountId(id))
            throw Malformed{"google_id is not an account id"};
        if (body.contains("ios"))
            RequireInt(body, "ios", 0, 1);

        // Must stay ahead of Answer, which reads and changes the account of this id without asking
        // again.
        if (!identity_.Verify(id, token)) {
            ServerLog::Refused("request refused: no valid identity token for account " + id);
            return {403, Refusal(RefusalCode::kIdentity)};
        }
        ServiceReply reply = Answer(op, body, id);
        // Set on refusals that Answer returns as well; a throw from Answer skips it.
        reply.identityToken = identity_.Renewal(id, token);
        return reply;
    } catch (const Malformed& m) {
        ServerLog::Refused("request refused (t=" + std::to_string(operation) + "): " + m.why);
        return {400, Refusal(RefusalCode::kMalformed)};
    } catch (const std::exception& e) {
        // Malformed is no std::exception, hence the separate handler above. A StoreError ends
        // here: its text is logged and the client gets only the code.
        ServerLog::Error(std::string("request failed (t=") + std::to_string(operation) +
                         "): " + e.what());
        return {500, Refusal(RefusalCode::kServerError)};
    }
}

// Expects an id that Handle has verified. Each case reads its fields before it touches the store,
// so a malformed request changes nothing.
ServiceReply UserServices::Answer(UserOperation op, const json& body, const std::string& id) {
    {
        switch (op) {
            case UserOperation::Register: {
                std::string typed = RequireText(body, "name", 256);
                if (nicks_.Check(typed) != NickVerdict::Ok)
                    return {200, Refusal(RefusalCode::kNickNotAllowed)};
                std::string nick = NickRules::Normalize(typed);
                // The key is made from the normalized nick, the same text that is stored, just as
                // Rekey makes keys from stored nicks. Created and Renamed are both answered with
                // Ok.
                auto outcome = store_.Register(id, nick, NickRules::Key(nick), kNeverSaved);
                if (outcome == RegisterOutcome::NickTaken)
                    return {200, Refusal(RefusalCode::kNickTaken)};
                ranking_.NoteWrite();
                return {200, Ok()};
            }
            case UserOperation::Login: {
                auto account = store_.Find(id);
                if (!account)
                    return {200, json{{"result", -1}, {"err_code", 0}}.dump()};
                // Written out directly: building a JSON object of thirteen members was
                // most of a login's own time. Same text as dumping that object (its
                // members in key order, texts escaped the same way).
                auto text = [](const std::string& t) { return json(t).dump(); };
                auto number = [](int n) { return std::to_string(n); };
                std::string reply;
                reply.reserve(256);
                // A new member has to go in at its alphabetical place, such as one named "rank"
                // between name and result, to keep the text equal to a dump.
                reply += "{\"avatar\":" + number(account->avatar);
                reply += ",\"date\":" + text(account->date);
                reply += ",\"device_id\":\"\",\"err_code\":0";
                reply += ",\"facebook_id\":" + text(account->facebookId);
                reply += ",\"gender\":" + number(account->gender);
                reply += ",\"level\":" + number(account->level);
                reply += ",\"name\":" + text(account->nick);
                reply += ",\"result\":0";
                reply += ",\"score\":" + number(account->money);
                reply += ",\"transitions\":" + number(account->transitions);
                reply += ",\"version\":1";
                reply += ",\"world\":" + number(account->world) + "}";
                return {200, std::move(reply)};
            }
            case UserOperation::SaveProgress: {
                // World, level and transitions may be any int here, negative ones too; only cash
                // has a lower bound. Judging the values is left to ImplausibleProgress.
                Progress p;
                p.world = RequireInt(body, "world");
                p.level = RequireInt(body, "level");
                p.transitions = RequireInt(body, "transitions");
                p.money = RequireInt(body, "cash", 0);
                p.date = RequireText(body, "date", 19);
                std::string hash = RequireText(body, "s", 40);
                if (!IsDateTime(p.date))
                    throw Malformed{"date is not yyyy-MM-dd HH:mm:ss"};
                std::string expected =
                    Sha1::Hex(SecureStringText(id, p.world, p.level, p.money, p.date, salt_));
                if (!ConstantTimeEquals(expected, hash)) {
                    ServerLog::Refused("progress save refused: the hash does not match (account " +
                                       id + ")");
                    return {200, Refusal(RefusalCode::kBadHash)};
                }
                auto account = store_.Find(id);
                if (!account)
                    return {200, Refusal(RefusalCode::kNoAccount)};
                // The hash proves nothing (its salt ships in the game): the rules decide.
                std::string why = ImplausibleProgress(rules_, *account, p, FormatUtc(now_()));
                if (!why.empty())
                    return Implausible(id, *account, why);
                // Still false if the account disappeared after the Find above.
                if (!store_.SaveProgress(id, p))
                    return {200, Refusal(RefusalCode::kNoAccount)};
                ranking_.NoteWrite();
                return {200, Ok()};
            }
            case UserOperation::SetAvatar: {
                int gender = RequireInt(body, "gender", 1, 2);
                int avatar = RequireInt(body, "avatar", 0);
                // Bad values part ways here: gender 3 or avatar -1 has already thrown and gives a
                // 400 with no mark on the account, while an avatar number the rules reject flags
                // it.
                if (!PlausibleAvatar(rules_, gender, avatar)) {
                    auto account = store_.Find(id);
                    if (!account)
                        return {200, Refusal(RefusalCode::kNoAccount)};
                    return Implausible(id, *account, "avatar " + std::to_string(avatar));
                }
                if (!store_.SetAvatar(id, gender, avatar))
                    return {200, Refusal(RefusalCode::kNoAccount)};
                ranking_.NoteWrite();
                return {200, Ok()};
            }
            case UserOperation::GetRankingPosition: {
                // Both fields must be present and well formed, even when an account is found and
                // score is then ignored.
                RequireText(body, "name", 256);
                int score = RequireInt(body, "score");
                // The stored money is what the list shows; the sent one stands in for a
                // player who has no account yet.
                auto account = store_.Find(id);
                int64_t pos =
                    account ? ranking_.PositionOf(account->money, id) : ranking_.PositionOf(score);
                // What dumping {"pos": pos} gives, without building a JSON object.
                return {200, "{\"pos\":" + std::to_string(pos) + "}"};
            }
            case UserOperation::SetFacebookId: {
                std::string facebookId = RequireText(body, "facebook_id", 64);
                if (!store_.SetFacebookId(id, facebookId))
                    return {200, Refusal(RefusalCode::kNoAccount)};
                // No NoteWrite here: ranking entries carry nick, money, gender and avatar, not
                // this id.
                return {200, Ok()};
            }
            // Reached only if Handle lets through an operation that has no case above, so adding
            // one means editing both switches.
            default:
                break;
        }
        return {400, Refusal(RefusalCode::kUnknownOperation)};
    }
}

}  // namespace velmora::server
