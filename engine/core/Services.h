#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

#include "engine/core/Log.h"
#include "engine/scene/World.h"

namespace velmora {

// The readable name of a type, without our namespace: "Globals", "HttpRequester".
template <typename T>
std::string TypeName() {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> demangled(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), std::free);
    std::string name = status == 0 && demangled ? demangled.get() : typeid(T).name();
    auto pos = name.rfind("::");
    return pos == std::string::npos ? name : name.substr(pos + 2);
}

// Run-wide services are single components created on first use and kept across scene
// changes. Two styles:
//
// HostedService<T>::Instance(host): an existing instance anywhere in the world, or a
// new one on the persistent node `host` ("Utilities", or the service's own name),
// created when missing.
template <typename T>
class HostedService {
  public:
    static T* Instance(std::string_view hostName) {
        World* world = World::Current();
        if (!world)
            return nullptr;
        if (T* t = cached_.Get(); t && t->node() && t->node()->world() == world)
            return t;
        if (T* existing = world->FindComponent<T>()) {
            cached_.Reset(existing);
            return existing;
        }
        if (world->quitting())
            return nullptr;
        Node* host = world->persistentRoot().Find(hostName);
        if (!host)
            host = world->persistentRoot().AddChild(std::string(hostName));
        T* created = host->AddComponent<T>();
        cached_.Reset(created);
        return created;
    }
    // Without creating one.
    static T* Existing() {
        World* world = World::Current();
        if (!world)
            return nullptr;
        if (T* t = cached_.Get())
            return t;
        if (T* existing = world->FindComponent<T>()) {
            cached_.Reset(existing);
            return existing;
        }
        return nullptr;
    }

  private:
    static inline WeakRef<T> cached_;
};

// Singleton<T>::Instance(): the generic single-instance wrapper. More than one
// instance found is an error (the first is used); after the app has begun to quit it
// returns nullptr and says so.
template <typename T>
class Singleton {
  public:
    static T* Instance() {
        World* world = World::Current();
        if (!world)
            return nullptr;
        if (world->quitting()) {
            Log::Warning(
                "[Singleton] Instance '" + TypeName<T>() +
                "' already destroyed on application quit. Won't create again - returning null.");
            return nullptr;
        }
        if (T* t = cached_.Get())
            return t;
        auto found = world->FindComponents<T>();
        if (found.size() > 1) {
            Log::Error(
                "[Singleton] Something went really wrong  - there should never be more than 1 "
                "singleton! "
                "Reopening the scene might fix it.");
            cached_.Reset(found.front());
            return found.front();
        }
        if (found.size() == 1) {
            cached_.Reset(found.front());
            return found.front();
        }
        Node* host = world->persistentRoot().AddChild("(singleton) " + TypeName<T>());
        T* created = host->AddComponent<T>();
        cached_.Reset(created);
        return created;
    }

  private:
    static inline WeakRef<T> cached_;
};

}  // namespace velmora
