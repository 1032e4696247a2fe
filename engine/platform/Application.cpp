/*
 * Collects what the platform reports and hands it out inside the frame loop. The Report functions
 * only append to a queue; the Input-phase system that AttachTo registers runs Deliver, which works
 * through the queue in order, updates the flags, tells the observer and then invokes the events.
 * All of this shares one static State, so nothing is delivered until a world is attached and
 * running.
 */
#include "engine/platform/Application.h"

#include <vector>

#include "engine/core/Time.h"
#include "engine/scene/World.h"

namespace velmora {
namespace {

enum class Pending { Back, FocusLost, FocusGained, Quit };

struct State {
    std::vector<Pending> queue;
    std::vector<Pending> batch;
    std::int64_t backFrame = -1;
    bool focused = true;
    bool quitRequested = false;
    std::function<void(Application::Report)> observer;
};

State& S() {
    static State s;
    return s;
}

void Deliver() {
    State& s = S();
    // Swapping the queue out first lets handlers report again while the loop runs: a new report
    // goes into the emptied queue and waits for the next delivery, and the vector being walked
    // does not change.
    s.batch.clear();
    s.batch.swap(s.queue);
    for (Pending r : s.batch) {
        switch (r) {
            case Pending::Back:
                if (s.observer)
                    s.observer(Application::Report::Back);
                // Stamped before the handlers run, so BackKeyDown() is already true inside them.
                // It needs no clearing: it turns false when the frame count moves on.
                s.backFrame = Time::frameCount();
                Application::onBack().Invoke();
                break;
            case Pending::FocusLost:
            case Pending::FocusGained: {
                bool now = r == Pending::FocusGained;
                // The state starts as focused, so the reports gained, lost, lost, gained reach the
                // game as one loss and one gain.
                if (now == s.focused)
                    break;  // platforms repeat focus events; tell the game once
                s.focused = now;
                if (s.observer)
                    s.observer(now ? Application::Report::FocusGained
                                   : Application::Report::FocusLost);
                Application::onFocus().Invoke(now);
                break;
            }
            case Pending::Quit:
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
    S().queue.push_back(Pending::Back);
}
void Application::ReportFocus(bool focused) {
    S().queue.push_back(focused ? Pending::FocusGained : Pending::FocusLost);
}
void Application::ReportQuit() {
    S().queue.push_back(Pending::Quit);
}

void Application::SetObserver(std::function<void(Report)> observer) {
    S().observer = std::move(observer);
}

Subscription Application::AttachTo(World& world) {
    return world.AddSystem(FramePhase::Input, [] { Deliver(); });
}

// The observer and the handlers subscribed to the events stay in place.
void Application::Reset() {
    State& s = S();
    s.queue.clear();
    s.backFrame = -1;
    s.focused = true;
    s.quitRequested = false;
}

}  // namespace velmora
