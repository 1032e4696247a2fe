/*
 * Keeps a device account in a JSON file and asks the server for one when there is none.
 * IsAuthenticated() is the gate: it loads the file on first use and compares the stored server
 * with the current address, and the accessors and TokenRenewed go through it. Authenticate posts a
 * fresh secret, Answer checks the reply, stores the file and only then fills the members, and
 * Finish hands the outcome to the waiting callback. The constructor ties the polling of the HTTP
 * client to the world's input phase.
 */
#include "game/social/DeviceAccountSignIn.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/io/Files.h"
#include "engine/platform/DesktopUser.h"
#include "engine/scene/World.h"

namespace velmora {
namespace {

using nlohmann::json;

// Hex() writes two characters per byte, so the secret goes out as 64 characters.
constexpr std::size_t kSecretBytes = 32;

// Ids stay text throughout, so one of 40 digits need not fit an integer type. An empty string is
// refused.
bool IsDigits(const std::string& s, std::size_t maxLength) {
    if (s.empty() || s.size() > maxLength)
        return false;
    for (char c : s)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// A token the server issued: its issue time and a digest, "<seconds>.<hex>".
bool IsToken(const std::string& s) {
    // The position of the dot is also the length of the number before it, so 1 to 20 digits pass;
    // in "1700000000.ab12" it is 10.
    const auto dot = s.find('.');
    if (dot == std::string::npos || dot == 0 || dot > 20 || s.size() > 128)
        return false;
    for (std::size_t i = 0; i < dot; ++i)
        if (s[i] < '0' || s[i] > '9')
            return false;
    // A second dot ends up in the digest and fails the hex test, as do uppercase letters.
    const std::string digest = s.substr(dot + 1);
    for (char c : digest)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    // The lower bound is here, the upper one comes from the 128 characters allowed in total: a
    // 10-digit time leaves room for a digest of up to 117.
    return digest.size() >= 32;
}

std::string Hex(const std::vector<unsigned char>& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        // High half first, leading zero kept: byte 10 gives "0a".
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A missing member and one that is not a string both give an empty string, which the id and token
// checks then refuse. Numbers are not converted.
std::string TextMember(const json& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

DeviceAccountSignIn::DeviceAccountSignIn(std::filesystem::path folder,
                                         std::function<std::string()> serverUrl)
    : folder_(std::move(folder)), serverUrl_(std::move(serverUrl)) {
    if (World* world = World::Current())
        pump_ = world->AddSystem(FramePhase::Input, [this] { client_.Poll(); });
}

DeviceAccountSignIn::~DeviceAccountSignIn() = default;

std::string DeviceAccountSignIn::UserName() const {
    if (!IsAuthenticated())
        return {};
    return userName_.empty() ? DesktopUserName() : userName_;
}

// The address is compared on each call, so when it changes the device counts as signed out without
// the members being touched, and counts as signed in again if it changes back.
bool DeviceAccountSignIn::IsAuthenticated() const {
    // Loading waits for the first question, which is const, hence the cast.
    const_cast<DeviceAccountSignIn*>(this)->LoadFile();
    if (accountId_.empty())
        return false;
    // An account of another server is no account here.
    return serverUrl_ && server_ == serverUrl_();
}

// Moves the file to "device_account.json.old", which frees its name for a new account. The error
// code overload keeps a failed rename from throwing.
void DeviceAccountSignIn::SetAside(const std::string& why) {
    std::error_code ec;
    std::filesystem::path aside = File();
    aside += ".old";
    std::filesystem::rename(File(), aside, ec);
    Log::Warning("Device account: " + why + "; kept aside as " + aside.filename().string() +
                 ", a new account will be asked for");
}

void DeviceAccountSignIn::LoadFile() {
    if (loaded_)
        return;
    // Set before reading, so a missing or refused file is not tried again by later calls.
    loaded_ = true;
    auto text = Files::ReadAll(File());
    if (!text)
        return;
    // The last argument turns parse exceptions off: broken text gives a discarded value that is no
    // object, so the three fields stay empty and the check below refuses them.
    json data = json::parse(*text, nullptr, false);
    const std::string id = data.is_object() ? TextMember(data, "account_id") : "";
    const std::string token = data.is_object() ? TextMember(data, "token") : "";
    const std::string server = data.is_object() ? TextMember(data, "server") : "";
    if (!IsDigits(id, 40) || !IsToken(token) || server.empty()) {
        SetAside("the account file cannot be read");
        return;
    }
    // Compared as exact text: an address that differs only by a trailing slash counts as another
    // server.
    if (!serverUrl_ || server != serverUrl_()) {
        SetAside("the account file belongs to another server (" + server + ")");
        return;
    }
    server_ = server;
    accountId_ = id;
    token_ = token;
    // Optional, unlike the other three: a file without a secret still signs in.
    secret_ = TextMember(data, "secret");
}

void DeviceAccountSignIn::TokenRenewed(const std::string& token) {
    if (!IsAuthenticated() || token == token_)
        return;
    if (!IsToken(token)) {
        Log::Warning("Device account: the server's renewed token is not a token; kept the old one");
        return;
    }
    // Taken into memory before the file is touched, so this run uses the new token whatever
    // becomes of the file below.
    token_ = token;
    // The file is read again instead of being rebuilt from the members: this shows whether another
    // account has been written to it meanwhile, and keeps members of the JSON that this class does
    // not know.
    json file;
    if (auto text = Files::ReadAll(File())) {
        file = json::parse(*text, nullptr, false);
        const bool readable = file.is_object() && IsDigits(TextMember(file, "account_id"), 40) &&
                              IsToken(TextMember(file, "token"));
        if (readable && (TextMember(file, "account_id") != accountId_ ||
                         TextMember(file, "server") != server_)) {
            Log::Warning(
                "Device account: the account file now holds another account; the "
                "renewed token is kept for this run only");
            return;
        }
        if (!readable) {
            std::error_code ec;
            std::filesystem::path aside = File();
            aside += ".old";
            std::filesystem::rename(File(), aside, ec);
            Log::Warning("Device account: the account file cannot be read; kept aside as " +
                         aside.filename().string() + " and written anew");
            // Back to null, so that the test below rebuilds the whole object.
            file = json();
        }
    }
    // Reached with no file on disk or after an unreadable one was moved away; server and account
    // id come from memory.
    if (!file.is_object()) {
        file = {{"server", server_}, {"account_id", accountId_}};
        if (!secret_.empty())
            file["secret"] = secret_;
    }
    file["token"] = token;
    // Until the file holds it, the old token stays good for the rest of its lifetime.
    if (!Files::WriteAtomic(File(), file.dump(2) + "\n", 0600))
        Log::Warning("Device account: cannot store the renewed token");
}

void DeviceAccountSignIn::Authenticate(std::function<void(SignInStatus)> callback) {
    if (IsAuthenticated()) {
        if (callback)
            callback(SignInStatus::Success);
        return;
    }
    if (request_.Pending()) {
        // One request at a time; the newest caller hears the answer.
        pending_ = std::move(callback);
        return;
    }
    const std::string base = serverUrl_ ? serverUrl_() : std::string();
    const auto bytes = SecureRandomBytes(kSecretBytes);
    // Without an address there is nobody to ask, and a short result from the random source is
    // refused rather than sent as a shorter secret.
    if (base.empty() || bytes.size() != kSecretBytes) {
        if (callback)
            callback(SignInStatus::InternalError);
        return;
    }
    pending_ = std::move(callback);
    const std::string secret = Hex(bytes);
    json body = {{"device_secret", secret}};
    HttpTimeouts timeouts;
    timeouts.connectSeconds = 2;
    timeouts.totalSeconds = 3;
    // The secret travels in the callback, not in secret_, so the member changes only together with
    // the account it belongs to.
    request_ =
        client_.Post(base + kScript, body.dump(), {{"Content-Type", "application/json"}}, timeouts,
                     [this, secret](const HttpResult& result) { Answer(result, secret); });
}

void DeviceAccountSignIn::Answer(const HttpResult& result, const std::string& secret) {
    if (result.outcome != HttpOutcome::Ok) {
        // With a status of 0 there is no number to show, so the client's error text is logged.
        Log::Info("Device account: the server did not give an account (" +
                  (result.status ? "status " + std::to_string(result.status) : result.error) + ")");
        Finish(SignInStatus::InternalError);
        return;
    }
    json answer = json::parse(result.body, nullptr, false);
    // The tests run left to right, so the value is read only once it is known to be an integer; a
    // missing result or the text "0" counts as a refusal and leaves id and token empty.
    const bool ok = answer.is_object() && answer.contains("result") &&
                    answer["result"].is_number_integer() && answer["result"].get<long long>() == 0;
    const std::string id = ok ? TextMember(answer, "account_id") : "";
    const std::string token = ok ? TextMember(answer, "token") : "";
    if (!IsDigits(id, 40) || !IsToken(token)) {
        Log::Warning("Device account: the server's answer is not an account; playing offline");
        Finish(SignInStatus::InternalError);
        return;
    }
    // Stored before the members change: if the write fails, the whole sign-in fails, and this run
    // does not use an account that would be gone at the next start.
    json file = {
        {"server", serverUrl_()}, {"account_id", id}, {"token", token}, {"secret", secret}};
    // The token proves the account: only the user may read it.
    if (!Files::WriteAtomic(File(), file.dump(2) + "\n", 0600)) {
        Finish(SignInStatus::InternalError);
        return;
    }
    server_ = serverUrl_();
    accountId_ = id;
    token_ = token;
    secret_ = secret;
    Log::Info("Device account: signed in as account " + id);
    Finish(SignInStatus::Success);
}

void DeviceAccountSignIn::Finish(SignInStatus status) {
    // Moved out and cleared before the call, so a callback that starts another Authenticate does
    // not have its new pending_ wiped afterwards.
    auto callback = std::move(pending_);
    pending_ = nullptr;
    if (callback)
        callback(status);
}

}  // namespace velmora
