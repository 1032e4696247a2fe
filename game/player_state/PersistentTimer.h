#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Node.h"

namespace velmora {

// One named countdown.
class PersistentTimerInstanceData {
  public:
    PersistentTimerInstanceData(std::string name, float countdown)
        : TimerTaskName(std::move(name)), countdownTime(countdown) {}

    std::string TimerTaskName;
    float countdownTime = 0;
    float timeRemaining = 0;
    bool timerIsRunning = false;
    Event<> OnTimerStarted;
    Event<> OnTimerFinished;

    void StartTimer();
    // One frame of `deltaTime` seconds. A task finishes on the first frame after its
    // remaining time has reached zero, not on the frame that gets it there.
    void Tick(float deltaTime);
};

// Countdowns that live for the whole run, across scenes; counted down every frame in
// game time. Nothing is written to disk.
class PersistentTimer : public Component {
  public:
    static PersistentTimer* Instance();

    // A second task with the same name is accepted; lookups find the first.
    PersistentTimerInstanceData* AddNewTask(std::shared_ptr<PersistentTimerInstanceData> task);
    PersistentTimerInstanceData* AddNewTask(std::string name, float countdownTime);
    // The first task of that name, or null after a warning.
    PersistentTimerInstanceData* GetTimerForTask(std::string_view name) const;

    // One frame for every task, in registration order.
    void Tick(float deltaTime);
    std::size_t TaskCount() const { return tasks_.size(); }

  protected:
    void Update() override;

  private:
    std::vector<std::shared_ptr<PersistentTimerInstanceData>> tasks_;
};

}  // namespace velmora
