#pragma once

#include <type_traits>
#include <utility>

#include "engine/scene/Weak.h"

namespace velmora {

// The one way to call back into a node or component later: the returned callable
// holds the target weakly and does nothing once the target is destroyed. Use it for
// tween callbacks, event handlers, HTTP receivers and anything else that may run
// after its owner has gone.
//
//   Bind(this, &HintButton::OnGlowDone)            // a member function
//   Bind(this, [this](int n) { counter_ += n; })   // any callable, run only while `this` lives
//
// The callable returns nothing; a member function's result is dropped.
template <typename T, typename F>
auto Bind(T* target, F fn) {
    WeakRef<T> weak(target);
    return [weak, fn = std::move(fn)](auto&&... args) mutable {
        T* self = weak.Get();
        if (!self)
            return;
        if constexpr (std::is_member_function_pointer_v<F>)
            (void)(self->*fn)(std::forward<decltype(args)>(args)...);
        else
            (void)fn(std::forward<decltype(args)>(args)...);
    };
}

}  // namespace velmora
