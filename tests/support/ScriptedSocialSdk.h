#pragma once
// The platform SDK's side of the social seam for tests, answering Graph paths from a
// script: the real controller, photo downloads and screens run on top of it.
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/platform/SocialSdk.h"

namespace velmora::test {

using nlohmann::json;

// The platform SDK's side of the seam, answering Graph paths from a script. Answers
// arrive on the next pump, as a real SDK's callbacks come on a later frame.
class ScriptedSdk : public SocialSdk {
  public:
    struct Script {
        bool loggedIn = true;
        std::map<std::string, std::deque<GraphResult>> answers;
        std::map<std::string, int> asked;
    };
    explicit ScriptedSdk(Script& script) : s_(script) {}

    void Initialize(std::function<void()> done) override { Later(std::move(done)); }
    bool IsInitialized() const override { return true; }
    void ActivateApp() override {}
    bool IsLoggedIn() const override { return s_.loggedIn; }
    void LogInWithReadPermissions(const std::vector<std::string>&,
                                  std::function<void()> done) override {
        Later(std::move(done));
    }
    void RefreshCurrentAccessToken(std::function<void()> done) override { Later(std::move(done)); }
    std::string AccessTokenUserId() const override { return s_.loggedIn ? "me-1" : ""; }
    void GraphGet(const std::string& path, std::function<void(const GraphResult&)> done) override {
        ++s_.asked[path];
        auto& queue = s_.answers[path];
        GraphResult answer{"no scripted answer", json::object()};
        if (!queue.empty()) {
            answer = queue.front();
            if (queue.size() > 1)
                queue.pop_front();
        }
        Later([done, answer] { done(answer); });
    }
    void Pump() override {
        auto due = std::move(later_);
        later_.clear();
        for (auto& fn : due)
            fn();
    }

  private:
    void Later(std::function<void()> fn) {
        if (fn)
            later_.push_back(std::move(fn));
    }
    Script& s_;
    std::vector<std::function<void()>> later_;
};

}  // namespace velmora::test
