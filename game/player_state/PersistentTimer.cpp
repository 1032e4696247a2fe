/*
 * Runs named countdowns held in one list on a shared host. Update passes the frame time to Tick,
 * which advances each task in turn, and a task raises its own events on start and finish. Adding a
 * task does not start it; StartTimer must be called on it.
 */
#include "game/player_state/PersistentTimer.h"

#include "engine/core/Log.h"
#include "engine/core/Services.h"
#include "engine/core/Time.h"

namespace velmora {

void PersistentTimerInstanceData::StartTimer() {
    // Starting a running task resets it to the full countdown.
    timeRemaining = countdownTime;
    timerIsRunning = true;
    OnTimerStarted.Invoke();
}

void PersistentTimerInstanceData::Tick(float deltaTime) {
    if (!timerIsRunning)
        return;
    if (timeRemaining > 0) {
        // With a countdown of 1 and frames of 0.5, two frames bring this to 0 and the third raises
        // the finish event.
        timeRemaining -= deltaTime;
        return;
    }
    // State is cleared before the event, otherwise a restart made by a listener would be
    // overwritten.
    timeRemaining = 0;
    timerIsRunning = false;
    OnTimerFinished.Invoke();  // a listener may start it again from here
}

PersistentTimer* PersistentTimer::Instance() {
    return HostedService<PersistentTimer>::Instance("Utilities");
}

PersistentTimerInstanceData* PersistentTimer::AddNewTask(
    std::shared_ptr<PersistentTimerInstanceData> task) {
    if (!task)
        return nullptr;
    tasks_.push_back(std::move(task));
    return tasks_.back().get();
}

PersistentTimerInstanceData* PersistentTimer::AddNewTask(std::string name, float countdownTime) {
    return AddNewTask(
        std::make_shared<PersistentTimerInstanceData>(std::move(name), countdownTime));
}

PersistentTimerInstanceData* PersistentTimer::GetTimerForTask(std::string_view name) const {
    for (const auto& task : tasks_)
        if (task->TimerTaskName == name)
            return task.get();
    Log::Warning("Task \"" + std::string(name) + "\" for persistent timer not found");
    return nullptr;
}

void PersistentTimer::Tick(float deltaTime) {
    // By index: a listener may register a new task while we count.
    for (std::size_t i = 0; i < tasks_.size(); ++i) {
        auto task = tasks_[i];  // kept alive through its own event
        task->Tick(deltaTime);
    }
}

void PersistentTimer::Update() {
    Tick(Time::deltaTime());
}

}  // namespace velmora
