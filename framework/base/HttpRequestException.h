// HttpRequestException.h: the failure of an HTTP request.
//
// The message is fixed at construction as
//   "<text> (responseCode: <code>, reqDuration: <ms>, url: <url before its first '?'>)"
// so a query (which may carry ids) never reaches a log through the message; Url keeps it whole.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace Zantic::Zanlib {

class HttpRequestException : public std::runtime_error {
public:
    // `message` is "Network error: ..." or "HTTP error: ..." followed by the client's text.
    HttpRequestException(const std::string& message, std::string url, int64_t responseCode, double reqDurationMs);

    // The full URL of the request, query included.
    const std::string& Url() const { return url_; }
    // The HTTP status the client reported (0 for a transport failure).
    int64_t ResponseCode() const { return responseCode_; }
    // Milliseconds from handing the request to the client to its completion.
    double ReqDurationMs() const { return reqDurationMs_; }
    // "Zantic::Zanlib::HttpRequestException: " + the message, without a stack trace.
    std::string ToString() const;

    // The message as built at construction.
    static std::string BuildMessage(const std::string& message, const std::string& url, int64_t responseCode,
                                    double reqDurationMs);

private:
    std::string url_;        // full URL
    int64_t responseCode_;   // status code
    double reqDurationMs_;   // duration in milliseconds
};

} // namespace Zantic::Zanlib
