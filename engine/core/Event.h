#pragma once

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace velmora {

// Unsubscribes when it goes out of scope. Keep it as a member of the listener, so
// a listener that is destroyed can never be called.
class Subscription {
  public:
    Subscription() = default;
    explicit Subscription(std::function<void()> cancel) : cancel_(std::move(cancel)) {}
    Subscription(Subscription&& other) noexcept : cancel_(std::exchange(other.cancel_, nullptr)) {}
    Subscription& operator=(Subscription&& other) noexcept {
        if (this != &other) {
            Reset();
            cancel_ = std::exchange(other.cancel_, nullptr);
        }
        return *this;
    }
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    ~Subscription() { Reset(); }

    void Reset() {
        if (cancel_)
            std::exchange(cancel_, nullptr)();
    }
    bool Active() const { return static_cast<bool>(cancel_); }

  private:
    std::function<void()> cancel_;
};

// A multicast event. Handlers added or removed while the event is being raised take
// effect from the next Invoke (removed ones are not called again in this one).
template <typename... Args>
class Event {
  public:
    using Handler = std::function<void(Args...)>;

    Event() : state_(std::make_shared<State>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    [[nodiscard]] Subscription Subscribe(Handler handler) {
        auto id = state_->nextId++;
        state_->slots.push_back({id, std::make_shared<Handler>(std::move(handler))});
        std::weak_ptr<State> weak = state_;
        return Subscription([weak, id] {
            if (auto s = weak.lock()) {
                for (auto& slot : s->slots)
                    if (slot.id == id)
                        slot.handler.reset();
                s->dirty = true;
                s->Compact();
            }
        });
    }

    void Invoke(Args... args) {
        auto state = state_;  // keeps the state alive if the event's owner goes mid-call
        ++state->depth;
        auto count = state->slots.size();
        for (std::size_t i = 0; i < count && i < state->slots.size(); ++i) {
            auto handler = state->slots[i].handler;  // shared copy survives removal
            if (handler)
                (*handler)(args...);
        }
        --state->depth;
        state->Compact();
    }

    std::size_t HandlerCount() const {
        std::size_t n = 0;
        for (auto& s : state_->slots)
            if (s.handler)
                ++n;
        return n;
    }
    void Clear() {
        for (auto& s : state_->slots)
            s.handler.reset();
        state_->dirty = true;
        state_->Compact();
    }

  private:
    struct Slot {
        unsigned long long id;
        std::shared_ptr<Handler> handler;
    };
    struct State {
        std::vector<Slot> slots;
        unsigned long long nextId = 1;
        int depth = 0;
        bool dirty = false;
        void Compact() {
            if (depth > 0 || !dirty)
                return;
            std::erase_if(slots, [](const Slot& s) { return !s.handler; });
            dirty = false;
        }
    };
    std::shared_ptr<State> state_;
};

}  // namespace velmora
