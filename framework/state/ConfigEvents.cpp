// ConfigEvents.cpp: forwards to the report sink after the listener.
#include "framework/state/ConfigEvents.h"

#include "framework/base/ContractMarkers.h"
#include "framework/base/ReportSink.h"
#include "framework/base/StringUtils.h"

namespace Zantic::Zanlib {

namespace {
ConfigEvents::Listener& TheListener() {
    static ConfigEvents::Listener listener;
    return listener;
}
void Notify(const char* level, const std::string& name, const nlohmann::ordered_json& data) {
    if (TheListener()) TheListener()(ConfigEvent{level, name, data});
}
} // namespace

void ConfigEvents::Info(const std::string& name, nlohmann::ordered_json data) {
    Notify("info", name, data);
    ReportSink::Info(name, std::move(data), true);
}
void ConfigEvents::Warn(const std::string& name, nlohmann::ordered_json data) {
    Notify("warn", name, data);
    ReportSink::Warn(name, std::move(data), true);
}
void ConfigEvents::Error(const std::string& name, nlohmann::ordered_json data) {
    Notify("error", name, data);
    ReportSink::Error(name, std::move(data), true);
}
void ConfigEvents::Exception(const std::string& place, const std::exception_ptr& failure) {
    Notify("error", "ex." + place, nlohmann::ordered_json{{"err", Describe(failure)}});
    ReportSink::Exception(place, failure);
}

void ConfigEvents::SetListener(Listener listener) {
    ZAN_MAIN_THREAD_ONLY;
    TheListener() = std::move(listener);
}

std::string ConfigEvents::Describe(const std::exception_ptr& failure) {
    if (!failure) return "";
    // A parse error quotes the token it stopped at, which may be most of an outside text, and
    // its bytes as they came: the first bytes only, as valid UTF-8.
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& e) {
        return HeadOfText(e.what(), kQuotedTextBytes);
    } catch (...) {
        return "unknown";
    }
}

} // namespace Zantic::Zanlib
