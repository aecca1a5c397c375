// HttpUtils.h: the framework's one road to the network.
//
// HttpReq<T> sends one request through the engine's HTTP client and awaits its reply across
// frames on the main thread. T picks the result: std::string (the reply's text), HttpNoResult
// (the reply is read and dropped, never parsed) or any type with from_json (the reply parsed).
// Every request carries "Content-Type: application/json", GET included; extra headers follow it.
// The time-out is given in milliseconds and applied in whole seconds (truncated); anything below
// one second becomes one second, so a request can never hang without a limit.
//
// Failures: a transport failure is "Network error: ..." with code 0, a status of 400 or more is
// "HTTP error: ...", both as HttpRequestException; a body that fails to serialise or a reply that
// fails to parse passes its own exception. Each is logged as a debug warning unless it is an
// HttpRequestException whose code the caller listed in `expectedCodes`. No retries.
//
// Every reply has a size limit (`maxReplyBytes`, by kind of request in HttpReplyLimit): a longer
// one fails the request as a network error and is never held whole.
//
// With `serializeAndDeserializeOnWorkerThread` the body's JSON text and the reply's parsing run on
// the thread pool. The body is copied when the request starts, so the caller may change its own
// value afterwards; only text crosses to the worker.
#pragma once

#include "engine/async/Task.h"
#include "engine/core/JsonInput.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/HttpRequestException.h"
#include "framework/base/JsonUtils.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Request parts
// ---------------------------------------------------------------------------------------------

// Extra request headers: each name with one or more values, in order.
using HttpHeaders = std::vector<std::pair<std::string, std::vector<std::string>>>;

// The result type of a request whose reply is dropped.
struct HttpNoResult {};

// The largest reply each kind of request accepts, matching the outside-JSON limits of what it
// fetches, so no reply is held that its reader would refuse anyway.
struct HttpReplyLimit {
    // Remote configuration settings.
    static size_t Settings() { return engine::JsonInput::LimitsOf(engine::JsonKind::Settings).maxBytes; }
    // Level files and shared boards.
    static size_t LevelFile() { return engine::JsonInput::LimitsOf(engine::JsonKind::LevelFile).maxBytes; }
    // Bandit values and the level bandit's data.
    static size_t BanditData() { return engine::JsonInput::LimitsOf(engine::JsonKind::BanditData).maxBytes; }
    // Everything else: service replies and replies that are dropped.
    static size_t ServiceReply() { return engine::JsonInput::LimitsOf(engine::JsonKind::ServiceReply).maxBytes; }
};

// A request body: none, a text sent byte for byte, or a value sent as compact JSON.
class HttpContent {
public:
    // No body.
    HttpContent() = default;
    // A text, sent unchanged (never quoted as a JSON string).
    HttpContent(std::string text) : text_(std::move(text)) {}
    HttpContent(const char* text) : text_(std::string(text)) {}
    // A JSON value, sent as compact JSON.
    HttpContent(nlohmann::json value) : serialize_([v = std::move(value)] { return v.dump(); }) {}
    HttpContent(nlohmann::ordered_json value) : serialize_([v = std::move(value)] { return v.dump(); }) {}
    // Any value with to_json, sent as compact JSON.
    template <typename T> static HttpContent Json(T value) {
        HttpContent c;
        c.serialize_ = [v = std::move(value)] { return JsonUtils::SerializeObject(v, "HttpContent"); };
        return c;
    }

    // Whether there is a body.
    bool HasValue() const { return text_.has_value() || static_cast<bool>(serialize_); }
    // Whether the body is a ready text.
    bool IsText() const { return text_.has_value(); }
    // The text, or the JSON text of the value (may throw for a value that cannot be serialised).
    std::string Serialize() const { return text_ ? *text_ : serialize_(); }

private:
    std::optional<std::string> text_;         // a ready text
    std::function<std::string()> serialize_;  // makes the JSON text of a value
};

// ---------------------------------------------------------------------------------------------
// HttpUtils
// ---------------------------------------------------------------------------------------------

class HttpUtils {
public:
    // Sends one request and completes with its result; fails as described above.
    template <typename T>
    static engine::Task<T> HttpReq(std::string url, std::optional<std::string> method = std::nullopt,
                                   HttpContent content = {}, int32_t timeoutMs = 5000,
                                   std::optional<HttpHeaders> reqHeaders = std::nullopt,
                                   std::optional<std::string> name = std::nullopt,
                                   std::optional<std::vector<int64_t>> expectedCodes = std::nullopt,
                                   bool serializeAndDeserializeOnWorkerThread = false,
                                   size_t maxReplyBytes = HttpReplyLimit::ServiceReply());

    // The same request with a dropped reply, no extra headers and no expected codes.
    static engine::Task<void> HttpReq(std::string url, std::optional<std::string> method = std::nullopt,
                                      HttpContent content = {}, int32_t timeoutMs = 5000,
                                      std::optional<std::string> name = std::nullopt,
                                      bool serializeAndDeserializeOnWorkerThread = false);

    // "a=x+y&c=1%262": entries in the container's order, names unescaped, none values skipped,
    // values form-escaped; no leading "?". Values: strings, numbers, bools, or optionals of them.
    template <typename Dict> static std::string DictionaryToQueryString(const Dict& dict);

    // Form escaping of a value's UTF-8 bytes: space -> "+", control, non-ASCII and reserved bytes
    // -> "%xx" in lower-case hex.
    static std::string UrlEscape(std::string_view value);
    // The whole seconds the client is given for `timeoutMs`: truncated, at least one.
    static int32_t TimeoutSeconds(int32_t timeoutMs);

private:
    // Steps shared by every result type: sends `body` and returns the reply's text.
    static engine::Task<std::string> SendForText(std::string url, std::string method, std::optional<std::string> body,
                                                 int32_t timeoutMs, std::optional<HttpHeaders> reqHeaders,
                                                 size_t maxReplyBytes);
    // Logs the failure unless its code is expected.
    static void ReportFailure(const std::string& url, const std::optional<std::vector<int64_t>>& expectedCodes,
                              const std::exception_ptr& failure);

    template <typename V> static std::optional<std::string> ValueText(const V& value);
};

// ---------------------------------------------------------------------------------------------
// Templates
// ---------------------------------------------------------------------------------------------

template <typename T>
engine::Task<T> HttpUtils::HttpReq(std::string url, std::optional<std::string> method, HttpContent content,
                                   int32_t timeoutMs, std::optional<HttpHeaders> reqHeaders,
                                   std::optional<std::string> name, std::optional<std::vector<int64_t>> expectedCodes,
                                   bool serializeAndDeserializeOnWorkerThread, size_t maxReplyBytes) {
    // Every awaited task is named first: temporaries inside a co_await expression are not safe
    // with every compiler this builds on.
    std::exception_ptr failure;
    try {
        const std::string label = name.value_or("Unnamed");
        std::optional<std::string> body;
        if (content.IsText()) {
            body = content.Serialize();
        } else if (content.HasValue()) {
            auto serialize = [content] { return content.Serialize(); };
            engine::Task<std::string> serializing =
                AsyncUtils::RunOnThreadPool(std::move(serialize), serializeAndDeserializeOnWorkerThread, label + ".ReqBody");
            body = co_await serializing;
        }
        std::string methodName = method.value_or("GET");
        engine::Task<std::string> sending =
            SendForText(url, methodName, std::move(body), timeoutMs, std::move(reqHeaders), maxReplyBytes);
        std::string text = co_await sending;
        if constexpr (std::is_same_v<T, std::string>) {
            co_return text;
        } else if constexpr (std::is_same_v<T, HttpNoResult>) {
            co_return HttpNoResult{};
        } else {
            std::string respName = label + ".RespBody";
            auto parse = [text, respName] {
                return JsonUtils::DeserializeObject<T>(text, respName, engine::JsonKind::ServiceReply);
            };
            engine::Task<T> parsing =
                AsyncUtils::RunOnThreadPool(std::move(parse), serializeAndDeserializeOnWorkerThread, respName);
            co_return co_await parsing;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    ReportFailure(url, expectedCodes, failure);
    std::rethrow_exception(failure);
}

template <typename V> std::optional<std::string> HttpUtils::ValueText(const V& value) {
    if constexpr (requires { value.has_value(); *value; }) {
        if (!value.has_value()) return std::nullopt;
        return ValueText(*value);
    } else if constexpr (std::is_same_v<V, bool>) {
        return std::string(value ? "True" : "False");
    } else if constexpr (std::is_arithmetic_v<V>) {
        return fmt::format("{}", value);
    } else if constexpr (std::is_pointer_v<V>) {
        if (!value) return std::nullopt;
        return std::string(value);
    } else {
        return std::string(value);
    }
}

template <typename Dict> std::string HttpUtils::DictionaryToQueryString(const Dict& dict) {
    std::string out;
    for (const auto& [key, value] : dict) {
        std::optional<std::string> text = ValueText(value);
        if (!text) continue;
        if (!out.empty()) out += '&';
        out += key;
        out += '=';
        out += UrlEscape(*text);
    }
    return out;
}

} // namespace Zantic::Zanlib
