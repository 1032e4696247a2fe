#pragma once

#include "engine/scene/Node.h"

namespace velmora {

class PersistentTimerInstanceData;

// Watches the consent status every 2 s (the persistent timer "ConsentTimer") until
// it is settled: OBTAINED or NOT_REQUIRED.
class ParvaneConsentHandler : public Component {
  public:
    static constexpr const char* kTimerName = "ConsentTimer";
    static constexpr float kCountdown = 2;

    bool watching() const { return watching_; }

  protected:
    void Start() override;

  private:
    void OnTimerFinished();

    PersistentTimerInstanceData* task_ = nullptr;
    bool watching_ = false;
};

}  // namespace velmora
