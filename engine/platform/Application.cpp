#include "engine/platform/Application.h"

#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace velmora {
namespace {

enum class Report { Back, FocusLost, FocusGained, Quit };

struct State {
    std::vector<Report> queue;
    std::vector<Report> batch;
    std::int64_t backFrame = -1;
    bool focused = true;
    bool quitRequested = false;
};

State& S() {
    static State s;
    return s;
}

void Deliver() {
    State& s = S();
    s.batch.clear();
    s.batch.swap(s.queue);
    for (Report r : s.batch) {
        switch (r) {
            case Report::Back:
                s.backFrame = Time::frameCount();
                Application::onBack().Invoke();
                break;
            case Report::FocusLost:
            case Report::FocusGained: {
                bool now = r == Report::FocusGained;
                if (now == s.focused)
                    break;  // platforms repeat focus events; tell the game once
                s.focused = now;
                Application::onFocus().Invoke(now);
                break;
            }
            case Report::Quit:
                Application::onQuit().Invoke();
                break;
        }
    }
}

}  // namespace

Event<>& Application::onBack() {
    static Event<> e;
    return e;
}
Event<bool>& Application::onFocus() {
    static Event<bool> e;
    return e;
}
Event<>& Application::onQuit() {
    static Event<> e;
    return e;
}

bool Application::BackKeyDown() {
    return S().backFrame == Time::frameCount() && S().backFrame >= 0;
}
bool Application::focused() {
    return S().focused;
}

void Application::Quit() {
    S().quitRequested = true;
}
bool Application::quitRequested() {
    return S().quitRequested;
}

void Application::ReportBack() {
    S().queue.push_back(Report::Back);
}
void Application::ReportFocus(bool focused) {
    S().queue.push_back(focused ? Report::FocusGained : Report::FocusLost);
}
void Application::ReportQuit() {
    S().queue.push_back(Report::Quit);
}

Subscription Application::AttachTo(World& world) {
    return world.AddSystem(FramePhase::Input, [] { Deliver(); });
}

void Application::Reset() {
    State& s = S();
    s.queue.clear();
    s.backFrame = -1;
    s.focused = true;
    s.quitRequested = false;
}

}  // namespace velmora
