// AdCallbackGuard.h: how an adapter receives its SDK's callbacks.
//
// Guard<Adapter, Args...>(self, suffix, body) makes a callback that hands `body` to the main
// thread (at once when already there, else at the next frame: the SDKs may call from a thread of
// their own, and the adapters' state is the main thread's), skips it when the adapter is gone,
// and reports an exception it throws as the error event "ex." + suffix instead of letting it
// reach the SDK.
#pragma once

#include "engine/async/Scheduler.h"
#include "framework/analytics/ZanticAnalytics.h"

#include <functional>
#include <memory>

namespace Zantic::Zanlib {

template <typename Adapter, typename... Args, typename Body>
std::function<void(Args...)> Guard(std::weak_ptr<Adapter> self, const char* suffix, Body body) {
    return [self, suffix, body](Args... args) {
        auto run = [self, suffix, body, args...] {
            std::shared_ptr<Adapter> a = self.lock();
            if (!a) return;
            try {
                body(*a, args...);
            } catch (const std::exception& e) {
                ZanticAnalytics::Exception(suffix, e);
            } catch (...) {
                ZanticAnalytics::Exception(suffix, std::current_exception());
            }
        };
        if (engine::MainThread::IsMainThread()) run();
        else engine::MainThread::Post(run);
    };
}

} // namespace Zantic::Zanlib
