#pragma once

#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace velmora {

// What a social-network Graph GET gives back: an error text, or the answer object.
struct GraphResult {
    std::string error;  // empty on success
    nlohmann::json result = nlohmann::json::object();
};

// The social network's SDK, reduced to what the game uses of it. Every callback runs
// on the main loop, later than the call that asked for it (never from inside it).
//
// The desktop build answers it from velmora-server's friends graph (ServerSocialSdk
// in the game's social folder). An Android build implements it as AndroidSocialSdk
// over the host activity's Java class "com.velmora.social.SocialBridge":
//   Java, called through JNI:  initialize(), isInitialized(), activateApp(),
//     isLoggedIn(), logInWithReadPermissions(String[] permissions),
//     refreshCurrentAccessToken(), currentAccessTokenUserId(),
//     graphGet(int requestId, String path)
//   native, called back by the bridge (queued and run at the next frame):
//     Java_com_velmora_social_SocialBridge_nativeOnInitialized(JNIEnv*, jclass)
//     Java_com_velmora_social_SocialBridge_nativeOnLoginFinished(JNIEnv*, jclass)
//     Java_com_velmora_social_SocialBridge_nativeOnTokenRefreshed(JNIEnv*, jclass)
//     Java_com_velmora_social_SocialBridge_nativeOnGraphResult(JNIEnv*, jclass,
//       jint requestId, jstring error, jstring resultJson)
class SocialSdk {
  public:
    virtual ~SocialSdk() = default;

    virtual void Initialize(std::function<void()> done) = 0;
    virtual bool IsInitialized() const = 0;
    virtual void ActivateApp() = 0;
    virtual bool IsLoggedIn() const = 0;
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void()> done) = 0;
    virtual void RefreshCurrentAccessToken(std::function<void()> done) = 0;
    // The user id of the current access token; empty while logged out.
    virtual std::string AccessTokenUserId() const = 0;
    // `path` as the social network takes it: "me?fields=id,name".
    virtual void GraphGet(const std::string& path,
                          std::function<void(const GraphResult&)> done) = 0;

    // Runs the callbacks whose work has finished; called once a frame by its owner.
    virtual void Pump() {}
};

}  // namespace velmora
