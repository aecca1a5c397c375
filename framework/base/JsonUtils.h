// JsonUtils.h: JSON text of any type with to_json/from_json, timed in named profiling sections,
// at once or through the thread pool (only a copy crosses to a worker).
#pragma once

#include "engine/async/Task.h"
#include "engine/core/JsonInput.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/ProfilingUtils.h"

#include <nlohmann/json.hpp>

#include <string>

namespace Zantic::Zanlib {

// ---- JSON ---------------------------------------------------------------------------------

enum class Formatting { None, Indented };

class JsonUtils {
public:
    // The object's JSON text (to_json of T): one line, or indented by two spaces.
    template <typename T> static std::string SerializeObject(const T& obj, const std::string& name,
                                                             Formatting formatting = Formatting::None) {
        auto section = ProfilingUtils::ProfileSection("JsonUtils.SerializeObject." + name + ".Sync");
        nlohmann::json j = obj;
        return j.dump(formatting == Formatting::Indented ? 2 : -1);
    }
    // Parses a JSON text into T through the outside-text entry with the limits of `kind` (an
    // object file of the device unless told); throws nlohmann::json::exception on bad, too
    // large or too deep text, or a wrong shape.
    template <typename T> static T DeserializeObject(const std::string& text, const std::string& name,
                                                     engine::JsonKind kind = engine::JsonKind::StoredValue) {
        auto section = ProfilingUtils::ProfileSection("JsonUtils.DeserializeObject." + name + ".Sync");
        return engine::JsonInput::ParseOrThrow(text, kind).get<T>();
    }

    // SerializeObject through AsyncUtils::RunOnThreadPool. Inline (the task is complete on return)
    // unless useWorkerThread; a worker serialises a copy, so the caller may change the object meanwhile.
    template <typename T>
    static engine::Task<std::string> SerializeObjectAsync(const T& obj, const std::string& name,
                                                          Formatting formatting = Formatting::None,
                                                          bool useWorkerThread = false) {
        std::string sectionName = "JsonUtils.SerializeObjectAsync." + name;
        if (!useWorkerThread)
            return AsyncUtils::RunOnThreadPool([&obj, name, formatting] { return SerializeObject(obj, name, formatting); },
                                               false, std::move(sectionName));
        return AsyncUtils::RunOnThreadPool([copy = obj, name, formatting] { return SerializeObject(copy, name, formatting); },
                                           true, std::move(sectionName));
    }
    // DeserializeObject through AsyncUtils::RunOnThreadPool, on a worker when useWorkerThread.
    template <typename T>
    static engine::Task<T> DeserializeObjectAsync(std::string text, const std::string& name, bool useWorkerThread = false,
                                                  engine::JsonKind kind = engine::JsonKind::StoredValue) {
        return AsyncUtils::RunOnThreadPool([text = std::move(text), name, kind] { return DeserializeObject<T>(text, name, kind); },
                                           useWorkerThread, "JsonUtils.DeserializeObjectAsync." + name);
    }
};

} // namespace Zantic::Zanlib
