// SdkCallLog.h: the record every SDK stand-in keeps of the calls made on it.
//
// Each call is one line: the operation's name and its arguments as compact JSON, in call order
// ("SetAppGuid", ["kochava-guid"]). Tests read the lines to check what the adapters asked of the
// SDK and in which order. Thread-safe: some SDKs are called from worker threads.
#pragma once

#include <nlohmann/json.hpp>

#include <mutex>
#include <string>
#include <vector>

namespace engine {

// One recorded call.
struct SdkCall {
    std::string name;          // operation name
    nlohmann::ordered_json args; // its arguments, an array
};

class SdkCallLog {
public:
    // Appends a call.
    void Add(std::string name, nlohmann::ordered_json args = nlohmann::ordered_json::array());
    // Every call so far, in order (a copy).
    std::vector<SdkCall> Calls() const;
    // Just the names, in order.
    std::vector<std::string> Names() const;
    // How many calls had this name.
    size_t Count(const std::string& name) const;
    // Forgets every call.
    void Clear();

private:
    mutable std::mutex mutex_;   // guards calls_
    std::vector<SdkCall> calls_; // in call order
};

} // namespace engine
