// JsonInput.h: the one way in for JSON text that comes from outside the program.
//
// Level files and shared boards, remote, cached and sticky settings, bandit files, saved level
// maps, prefs values and the replies of services are all read here, never with a bare
// nlohmann parse. Each kind has a size limit and a nesting limit: a text over either is refused
// before anything is built, so no later copy, dump or destructor of the document can run out of
// stack, and no absurd text is held twice. The parser itself checks UTF-8 inside strings, so
// every string of an accepted document is valid UTF-8.
//
//   auto doc = engine::JsonInput::Parse(text, engine::JsonKind::LevelFile);
//   if (!doc) throw LevelFileError(doc.Error().message);           // the input's own error path
//
// Callers whose error path is an exception use ParseOrThrow: its JsonInputError is a
// nlohmann::json::exception, so the handlers that caught the library's parse errors catch it too.
#pragma once

#include "engine/core/Result.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <string_view>

namespace engine {

// What an outside text is; chooses its limits and names it in refusals.
enum class JsonKind {
    LevelFile,        // level files of the map, shared boards, files given on the command line
    Settings,         // shipped, remote and cached configuration settings
    StickyValues,     // configuration values kept across runs
    BanditData,       // bandit values and the level bandit's files
    LevelMap,         // shipped level sets and the saved level map
    StoredValue,      // a JSON text of our own on the device: a prefs value, a generic object file
    ServiceReply,     // small replies of services: country lookup, board upload, link creation
    LinkPayload,      // attribution payloads and deep-link metadata handed over by the SDKs
};

// How much of a kind is accepted.
struct JsonLimits {
    size_t maxBytes;  // longest text
    int maxDepth;     // deepest nesting of arrays and objects (a flat object is 1)
};

// Why a text was refused.
enum class JsonRefusalReason { TooLarge, TooDeep, NotJson };

// A refusal, with a one-line message naming the kind and the problem.
struct JsonRefusal {
    JsonRefusalReason reason;  // what was wrong
    std::string message;       // "the level file is nested deeper than 16 levels"
};

// The exception form of a refusal; derives from the library's exception type so existing
// handlers of parse errors keep working.
class JsonInputError : public nlohmann::json::exception {
public:
    // Error id of refusals by this entry (outside the library's own ids).
    static constexpr int kId = 900;
    JsonInputError(JsonRefusalReason reason, const std::string& message);
    // What was wrong.
    JsonRefusalReason Reason() const { return reason_; }

private:
    JsonRefusalReason reason_;
};

class JsonInput {
public:
    // The limits of a kind (also the reply limits of the requests that fetch it).
    static constexpr JsonLimits LimitsOf(JsonKind kind) {
        constexpr size_t kKiB = 1024, kMiB = 1024 * kKiB;
        switch (kind) {
            // 10000 items of about 200 bytes, and a recording of a few minutes with raw samples.
            // The deepest legal path is content/level_data/record/[i]/raw/[j]: 7 levels.
            case JsonKind::LevelFile: return {4 * kMiB, 16};
            // Values may be JSON of their own (lists, objects), under experiments and draws; the
            // cached form wraps each key in a few members, so it is several times the remote text.
            case JsonKind::Settings: return {4 * kMiB, 32};
            case JsonKind::StickyValues: return {256 * kKiB, 16};
            case JsonKind::BanditData: return {1 * kMiB, 16};
            case JsonKind::LevelMap: return {1 * kMiB, 16};
            case JsonKind::StoredValue: return {1 * kMiB, 32};
            case JsonKind::ServiceReply: return {64 * kKiB, 8};
            case JsonKind::LinkPayload: return {64 * kKiB, 16};
        }
        return {64 * kKiB, 8};
    }
    // The kind's name in messages ("level file", "remote settings", ...).
    static const char* NameOf(JsonKind kind);

    // Parses an outside text of `kind`, or refuses it (too large, too deep, not JSON).
    static Result<nlohmann::json, JsonRefusal> Parse(std::string_view text, JsonKind kind);
    // The same into an ordered document (member order kept).
    static Result<nlohmann::ordered_json, JsonRefusal> ParseOrdered(std::string_view text, JsonKind kind);
    // The same, throwing JsonInputError for a refusal.
    static nlohmann::json ParseOrThrow(std::string_view text, JsonKind kind);
    static nlohmann::ordered_json ParseOrderedOrThrow(std::string_view text, JsonKind kind);

    // The deepest nesting of arrays and objects in a text, stopping early once it passes
    // `stopAbove`; strings are skipped, so brackets inside them do not count. Meaningful for
    // well-formed JSON; a malformed text fails its parse anyway.
    static int NestingDepth(std::string_view text, int stopAbove);
};

} // namespace engine
