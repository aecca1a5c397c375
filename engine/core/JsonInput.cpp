/*
 * Outside text goes through three stages: a byte-size check, a bracket-depth check, then the
 * nlohmann parse. A failure at any stage becomes a JsonRefusal whose message names the kind. The
 * public parse functions differ only in document type and in whether a refusal is returned or
 * thrown. No state is kept between calls.
 */
#include "engine/core/JsonInput.h"

#include "engine/core/Utf8.h"

#include <fmt/format.h>

#include <optional>

namespace engine {

// ---- Names ----------------------------------------------------------------------------------

const char* JsonInput::NameOf(JsonKind kind) {
    // There is no default label, so a compiler can warn when a new JsonKind has no case; the
    // return after the switch covers values outside the enum.
    switch (kind) {
        case JsonKind::LevelFile: return "level file";
        case JsonKind::Settings: return "settings";
        case JsonKind::StickyValues: return "sticky values";
        case JsonKind::BanditData: return "bandit data";
        case JsonKind::LevelMap: return "level map";
        case JsonKind::StoredValue: return "stored value";
        case JsonKind::ServiceReply: return "service reply";
        case JsonKind::LinkPayload: return "link payload";
    }
    return "JSON text";
}

// ---- Checks ---------------------------------------------------------------------------------

int JsonInput::NestingDepth(std::string_view text, int stopAbove) {
    // One pass with a counter and no recursion, so deep nesting costs no stack here. For
    // {"a":[1,"]"]} the depth goes 1, 2, the quoted bracket is skipped, and the result is 2.
    int depth = 0, deepest = 0;
    bool inString = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') ++i;  // the escaped byte cannot end the string
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > deepest) {
                    deepest = depth;
                    // Depth rises one step at a time, so with a limit of 16 the scan ends at the
                    // 17th open bracket and returns 17.
                    if (deepest > stopAbove) return deepest;
                }
                break;
            case ']':
            case '}':
                // An unmatched closer is ignored. If depth went negative, "]]][[[" would count as
                // 0 levels instead of 3.
                if (depth > 0) --depth;
                break;
            default: break;
        }
    }
    return deepest;
}

namespace {

// The size and depth checks shared by both document types; none when the text may be parsed.
std::optional<JsonRefusal> CheckShape(std::string_view text, JsonKind kind) {
    const JsonLimits limits = JsonInput::LimitsOf(kind);
    // Size comes first because it is a constant-time test and bounds the depth scan after it. A
    // text of exactly maxBytes is accepted.
    if (text.size() > limits.maxBytes)
        return JsonRefusal{JsonRefusalReason::TooLarge,
                           fmt::format("the {} is larger than {} bytes ({} bytes)", JsonInput::NameOf(kind),
                                       limits.maxBytes, text.size())};
    // The scan stops just past the limit, so the message gives the limit and not the text's real
    // depth.
    if (JsonInput::NestingDepth(text, limits.maxDepth) > limits.maxDepth)
        return JsonRefusal{JsonRefusalReason::TooDeep, fmt::format("the {} is nested deeper than {} levels",
                                                                   JsonInput::NameOf(kind), limits.maxDepth)};
    return std::nullopt;
}

template <typename Doc> Result<Doc, JsonRefusal> ParseAs(std::string_view text, JsonKind kind) {
    if (auto refused = CheckShape(text, kind)) return Refuse(std::move(*refused));
    try {
        // Both document types throw the same nlohmann exception base, so one handler serves them.
        // Other exceptions, such as std::bad_alloc, pass through to the caller.
        return Doc::parse(text);
    } catch (const nlohmann::json::exception& e) {
        // A syntax error, or a number beyond a double. The library's message names the byte and
        // quotes the token, which may hold any bytes: keep it on one line and valid UTF-8.
        std::string why = Utf8::Repair(e.what());
        for (char& c : why)
            if (c == '\n' || c == '\r') c = ' ';
        return Refuse(JsonRefusal{JsonRefusalReason::NotJson,
                                  fmt::format("the {} is not valid JSON: {}", JsonInput::NameOf(kind), why)});
    }
}

} // namespace

// ---- Parsing --------------------------------------------------------------------------------

JsonInputError::JsonInputError(JsonRefusalReason reason, const std::string& message)
    : nlohmann::json::exception(kId, message.c_str()), reason_(reason) {}

// nlohmann::json keeps object members sorted by key, so a caller that needs the order of the text
// must use ParseOrdered.
Result<nlohmann::json, JsonRefusal> JsonInput::Parse(std::string_view text, JsonKind kind) {
    return ParseAs<nlohmann::json>(text, kind);
}

Result<nlohmann::ordered_json, JsonRefusal> JsonInput::ParseOrdered(std::string_view text, JsonKind kind) {
    return ParseAs<nlohmann::ordered_json>(text, kind);
}

nlohmann::json JsonInput::ParseOrThrow(std::string_view text, JsonKind kind) {
    auto doc = Parse(text, kind);
    if (!doc) throw JsonInputError(doc.Error().reason, doc.Error().message);
    // Moving doc selects the rvalue overload of Value(), which moves the document out; the const
    // overload would make this a deep copy.
    return std::move(doc).Value();
}

nlohmann::ordered_json JsonInput::ParseOrderedOrThrow(std::string_view text, JsonKind kind) {
    auto doc = ParseOrdered(text, kind);
    if (!doc) throw JsonInputError(doc.Error().reason, doc.Error().message);
    return std::move(doc).Value();
}

} // namespace engine
