/*
 * Builds one server process from its config, starts it and shuts it down. Create opens the stores
 * first because identity, ranking and the services keep pointers or references to them, then
 * registers handlers that carry each request from the HTTP server to a service by raw pointer. The
 * app owns both sides, and http_ is its last member, so it is destroyed before the services its
 * handlers point to. Start launches the background work before the port is bound, and Stop goes
 * through the same parts in reverse.
 */
#include "server/ServerApp.h"

#include "server/DeviceAccounts.h"
#include "server/RoomOperations.h"
#include "server/ServerLog.h"

namespace velmora::server {
namespace {

// One line per request that reached a script, naming the operation the number stands
// for here, so a client that sends a kind to the wrong place can be told from the log.
void LogRequest(std::string_view script, int operation, std::string_view name) {
    // An empty name marks a number without an operation, so 99 with no name on the script velmora
    // gives "request: velmora (no such operation) (t=99)".
    ServerLog::Info("request: " + std::string(script) + " " +
                    (name.empty() ? std::string("(no such operation)") : std::string(name)) +
                    " (t=" + std::to_string(operation) + ")");
}

}  // namespace

std::unique_ptr<ServerApp> ServerApp::Create(const ServerConfig& config, std::string& error,
                                             std::unique_ptr<IdentityCheck> identity,
                                             std::function<int64_t()> roomClock) {
    // Checked before a database is opened, so a short key fails without touching one. A custom
    // identity check skips this, as the configured one is then not built.
    if (!identity && config.identity == IdentityMode::Token &&
        config.identitySecret.size() < kMinIdentitySecretBytes) {
        error = "the identity key must be at least " + std::to_string(kMinIdentitySecretBytes) +
                " bytes";
        return nullptr;
    }
    // The constructor is private, which std::make_unique cannot reach, hence the plain new.
    std::unique_ptr<ServerApp> app(new ServerApp());
    try {
        app->store_ = OpenStore(config.db, config.dbConnections);
        app->adsStore_ = OpenAdsStore(config.db);
        app->friends_ = OpenFriendsStore(config.db, config.dbConnections);
        app->roomStore_ = OpenRoomStore(config.db, config.dbConnections);
    } catch (const std::exception& e) {
        // Returning here destroys a partly built app, whose destructor calls Stop while http_,
        // rooms_ and ranking_ are still null.
        error = e.what();
        return nullptr;
    }
    std::string badWords = config.badWordsDir.empty()
                               ? std::string(VELMORA_SERVER_RESOURCES_DIR) + "/bad_words"
                               : config.badWordsDir;
    app->nicks_ = std::make_unique<NickRules>(NickRules::LoadFrom(badWords));
    try {
        // Keys made the older way would not meet the look-alikes of new nicks.
        if (int64_t changed = app->store_->Rekey(NickRules::kKeyVersion, NickRules::Key))
            ServerLog::Info("nick keys made again for " + std::to_string(changed) + " accounts");
    } catch (const std::exception& e) {
        error = e.what();
        return nullptr;
    }
    // An empty word list does not keep the server from starting; the log line is the only sign of
    // it.
    if (app->nicks_->WordCount() == 0)
        ServerLog::Warning("nick rules: no bad words loaded");

    // A passed-in check wins over the configured mode. The token lifetime is widened to 64 bits
    // before it is multiplied into seconds: 30 days give 2592000, while a 32-bit int would
    // overflow from 24856 days on.
    if (identity)
        app->identity_ = std::move(identity);
    else if (config.identity == IdentityMode::Token)
        app->identity_ = std::make_unique<TokenIdentity>(
            config.identitySecret, app->store_.get(),
            static_cast<int64_t>(config.tokenLifetimeDays) * 24 * 3600);
    else
        app->identity_ = std::make_unique<TrustingIdentity>();

    RankingOptions ranking;
    ranking.snapshotEvery = std::chrono::seconds(config.rankSnapshotSeconds);
    app->ranking_ = std::make_unique<Ranking>(*app->store_, ranking);
    app->users_ = std::make_unique<UserServices>(*app->store_, *app->ranking_, *app->nicks_,
                                                 *app->identity_, config.salt);

    HttpOptions http;
    http.listen = config.listen;
    http.port = config.port;
    http.minThreads = config.minThreads;
    http.maxThreads = config.maxThreads;
    http.keepAliveSeconds = config.keepAliveSeconds;
    http.requestDeadlineSeconds = config.requestDeadlineSeconds;
    http.maxHeaderBytes = static_cast<size_t>(config.maxHeaderBytes);
    http.maxWaitingConnections = static_cast<size_t>(config.maxWaitingConnections);
    app->http_ = std::make_unique<GameServer>(http);
    AdsOptions ads;
    ads.prefix = config.adsPrefix;
    ads.publicUrl = config.adsPublicUrl;
    ads.staticDir = std::string(VELMORA_SERVER_RESOURCES_DIR) + "/ads/static";
    app->ads_ = std::make_unique<AdsService>(*app->adsStore_, ads);
    // The handler turns the service's own reply type into the server's PathReply, moving the
    // strings out, and passes a missing reply on as nullopt.
    app->http_->AddPathHandler(
        [service = app->ads_.get()](std::string_view method, std::string_view path,
                                    std::string_view body,
                                    std::string_view host) -> std::optional<PathReply> {
            auto reply = service->Handle(method, path, body, host);
            if (!reply)
                return std::nullopt;
            return PathReply{reply->status, std::move(reply->body), std::move(reply->contentType)};
        });
    UserServices* users = app->users_.get();
    // Copied out of the config so that the handlers do not refer to the caller's object, which may
    // be gone once Create has returned.
    const bool logRequests = config.logRequests;
    app->http_->AddScript(
        "velmora", [users, logRequests](int op, std::string_view body, std::string_view token) {
            if (logRequests)
                LogRequest("velmora", op, UserOperationName(op));
            return users->Handle(op, body, token);
        });
    app->friendsService_ = std::make_unique<FriendsService>(*app->friends_, *app->identity_,
                                                            config.listen, config.port);
    FriendsService* friends = app->friendsService_.get();
    app->http_->AddScript(
        FriendsService::kScript,
        [friends, logRequests](int op, std::string_view body, std::string_view token) {
            if (logRequests)
                LogRequest(FriendsService::kScript, op, FriendsOperationName(op));
            return friends->Handle(op, body, token);
        });
    // The graph requests go to the same service object as the friends script, but through a GET
    // route and without the request log.
    app->http_->AddGet(FriendsService::kGraphPrefix,
                       [friends](const GetRequest& request) { return friends->Graph(request); });
    // Desktops sign in with an account of their own device.
    auto devices = std::make_shared<DeviceAccounts>(
        config.identity == IdentityMode::Token ? config.identitySecret : std::string());
    // No member of the app holds the device accounts: the handler's shared pointer keeps them
    // alive for as long as the server keeps the handler. The token is ignored, since a caller here
    // is still signing in.
    app->http_->AddScript(DeviceAccounts::kScript,
                          [devices](int op, std::string_view body, std::string_view) {
                              return devices->Handle(op, body);
                          });
    RoomOptions rooms;
    rooms.matchWaitSeconds = config.matchWaitSeconds;
    rooms.turnSeconds = config.turnSeconds;
    // The config counts hours and the rooms count seconds: 24 becomes 86400, the same as the
    // default in RoomOptions.
    rooms.friendsTurnSeconds = config.friendsTurnHours * 3600;
    rooms.nowMs = std::move(roomClock);
    rooms.fillBots = config.fillBots;
    rooms.botStepSeconds = config.botStepSeconds;
    rooms.roomKeepSeconds = config.roomKeepSeconds;
    // Another process may write a shared PostgreSQL: kept answers are checked there.
    rooms.soleWriter = config.db.starts_with("sqlite:");
    // Rooms share the identity check and the friends store with the friends service, so both judge
    // callers and friendships from the same data.
    app->rooms_ = std::make_unique<RoomService>(*app->roomStore_, *app->identity_, rooms,
                                                app->friends_.get());
    RoomService* roomService = app->rooms_.get();
    app->http_->AddScript(
        "VelmoraGameController",
        [roomService, logRequests](int op, std::string_view body, std::string_view token) {
            if (logRequests)
                LogRequest("VelmoraGameController", op, RoomOperationName(op));
            return roomService->Handle(op, body, token);
        });
    return app;
}

ServerApp::~ServerApp() {
    Stop();
}

// When the HTTP server fails to start, the two background workers are stopped again before false
// is returned, so a failed Start leaves neither running.
bool ServerApp::Start() {
    ranking_->StartBackground();
    rooms_->StartBackground();
    if (http_->Start())
        return true;
    rooms_->StopBackground();
    ranking_->StopBackground();
    return false;
}

// Also run by the destructor, possibly on an app that Create gave up on, so each part is tested
// for null. The HTTP server goes first, because its handlers call into the rooms and the ranking.
void ServerApp::Stop() {
    if (http_)
        http_->Stop();
    if (rooms_) {
        rooms_->StopBackground();
        // The totals are logged after the room clock has stopped, and left out when no room answer
        // was served.
        if (rooms_->CachedAnswers() + rooms_->StoreAnswers() > 0)
            ServerLog::Info("rooms: " + std::to_string(rooms_->CachedAnswers()) +
                            " answers from the kept copy, " +
                            std::to_string(rooms_->StoreAnswers()) + " from the store");
    }
    if (ranking_)
        ranking_->StopBackground();
}

}  // namespace velmora::server
