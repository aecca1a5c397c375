// DeviceAnalytics.h: where this module's analytics events go.
//
// Privacy and geo events leave through these two calls, so the module does not depend on the
// telemetry module's link order. The bootstrap (or a test) points the sinks at ZanticAnalytics;
// unset sinks drop the event.
#pragma once

#include <nlohmann/json.hpp>

#include <exception>
#include <functional>
#include <string>

namespace Zantic::Zanlib {

struct DeviceAnalytics {
    // Receives an info event (name, data).
    static inline std::function<void(const std::string&, const nlohmann::ordered_json&)> infoSink;
    // Receives an exception event (name, failure).
    static inline std::function<void(const std::string&, std::exception_ptr)> exceptionSink;

    static void Info(const std::string& name, const nlohmann::ordered_json& data = nullptr) {
        if (infoSink) infoSink(name, data);
    }
    static void Exception(const std::string& name, std::exception_ptr failure) {
        if (exceptionSink) exceptionSink(name, std::move(failure));
    }
};

} // namespace Zantic::Zanlib
