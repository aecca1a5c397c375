// HttpClient.h: the engine's HTTP client over libcurl.
//
// A request is built on the main thread (URL, method name, raw upload body, headers, a time-out in
// whole seconds where 0 means none), sent with Send(), and transferred by one background thread
// that drives every request in flight. Completion is posted to the main thread: the request's
// AsyncOperation completes inside the scheduler's frame drain, so awaiting code resumes there.
//
// Transport rules, not settable: TLS peer and host verification are always on; only https is
// allowed, and plain http only for loopback hosts (127.0.0.0/8, localhost, [::1]); redirects are
// not followed. A refused URL completes as a network error without any traffic; so does a host
// under ".invalid", a name that by definition never resolves (the repository's placeholder
// hosts), so no lookup is ever started for one. Connections are kept and reused between requests
// to the same host. Neither a shutdown nor process exit waits on a transfer still in flight, not
// even on a name lookup that never answers.
//
// A request that can no longer complete is abandoned (AsyncOperation.h), so the coroutines
// waiting on it are destroyed instead of holding it, and it them, for ever: a shutdown with the
// request still in flight, or its completion dropped unrun by a scheduler reset.
//
// Reply limit: every request has a largest reply body it accepts (SetMaxReplyBytes, 64 KiB unless
// set). A reply over it, announced or streamed, ends the transfer as a network error; no byte past
// the limit is kept.
//
// Outcome: a transport failure (refused URL, connection error, time-out, dropped reply) is a
// network error with response code 0; a reply with status 400 or more is an HTTP error whose
// error text is the status line ("HTTP/1.1 404 Not Found"). The downloaded bytes are kept either way.
#pragma once

#include "engine/async/AsyncOperation.h"

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// How a request ended.
enum class HttpResult { InProgress, Success, ConnectionError, ProtocolError };

class HttpRequest : public AsyncOperation, public std::enable_shared_from_this<HttpRequest> {
public:
    // A new request for `url` with the method's name ("GET", "POST", ...).
    static std::shared_ptr<HttpRequest> Create(std::string url, std::string method = "GET");

    // ---- Set-up (before Send) ----
    // The raw bytes to upload; none by default.
    void SetUploadBody(std::string bytes);
    // Adds a header line; a name set twice is sent twice, in the order set.
    void SetRequestHeader(std::string name, std::string value);
    // Time-out of the whole transfer in seconds; 0 means none (the default).
    void SetTimeoutSeconds(int32_t seconds);
    // Largest reply body accepted, in bytes (at least 1).
    void SetMaxReplyBytes(size_t bytes);
    // Reply limit of a request that sets none.
    static constexpr size_t kDefaultMaxReplyBytes = 64 * 1024;

    // Hands the request to the client; main thread, once. Returns this request's operation.
    AsyncOperation& Send();

    // ---- Outcome (read once done) ----
    HttpResult Result() const { return result_; }
    // A transport failure.
    bool IsNetworkError() const { return result_ == HttpResult::ConnectionError; }
    // A reply with an error status (400 or more).
    bool IsHttpError() const { return result_ == HttpResult::ProtocolError; }
    // What went wrong; empty on success.
    const std::string& Error() const { return error_; }
    // The reply's status code; 0 when there was no complete reply.
    int64_t ResponseCode() const { return responseCode_; }
    // The reply's body bytes.
    const std::string& DownloadedBytes() const { return body_; }
    // First value of a reply header (case-insensitive name), or "".
    std::string ResponseHeader(const std::string& name) const;

    const std::string& Url() const { return url_; }
    const std::string& Method() const { return method_; }
    const std::vector<std::pair<std::string, std::string>>& RequestHeaders() const { return headers_; }
    int32_t TimeoutSeconds() const { return timeoutSeconds_; }
    size_t MaxReplyBytes() const { return maxReplyBytes_; }
    // Whether the reply was refused for being over the limit.
    bool ReplyTooLarge() const { return replyTooLarge_; }
    bool HasUploadBody() const { return hasBody_; }

private:
    friend class HttpClientWorker;
    HttpRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method)) {}

    std::string url_;                                           // absolute URL, query included
    std::string method_;                                        // method name
    std::string upload_;                                        // raw body
    bool hasBody_ = false;                                      // a body was set
    std::vector<std::pair<std::string, std::string>> headers_;  // request headers, in order
    int32_t timeoutSeconds_ = 0;                                // 0: none
    size_t maxReplyBytes_ = kDefaultMaxReplyBytes;              // largest body kept
    bool sent_ = false;                                         // Send was called

    // Written by the worker before completion is posted; read on the main thread after.
    HttpResult result_ = HttpResult::InProgress;                // outcome
    std::string error_;                                         // error text
    int64_t responseCode_ = 0;                                  // status code
    std::string body_;                                          // downloaded bytes
    bool replyTooLarge_ = false;                                // the body passed maxReplyBytes_
    std::string statusLine_;                                    // last status line received
    std::vector<std::pair<std::string, std::string>> replyHeaders_; // reply headers of the last response
};

// Whether `url` may be requested: https anywhere, http only to a loopback host, never a host
// under ".invalid". On refusal, `why` says why.
bool IsAllowedHttpUrl(const std::string& url, std::string* why = nullptr);

// Stops the client (main thread, at quit): transfers still in flight are dropped at once and
// their requests abandoned. A later Send starts the client again.
void ShutdownHttpClient();

// Number of requests handed to the client and not yet finished (tests, diagnostics).
size_t HttpRequestsInFlight();
// Connections opened by the client so far (tests, diagnostics: reuse keeps it low).
size_t HttpConnectionsOpened();

} // namespace engine
