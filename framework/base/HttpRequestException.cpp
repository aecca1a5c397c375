// HttpRequestException.cpp
#include "framework/base/HttpRequestException.h"

#include <fmt/format.h>

namespace Zantic::Zanlib {

// Builds the text of a failed HTTP request once, in the base-class initialiser, and keeps the
// separate parts beside it. The base is initialised before the members, so BuildMessage still
// reads `url` whole before it is moved into url_.
HttpRequestException::HttpRequestException(const std::string& message, std::string url, int64_t responseCode,
                                           double reqDurationMs)
    : std::runtime_error(BuildMessage(message, url, responseCode, reqDurationMs)),
      url_(std::move(url)), responseCode_(responseCode), reqDurationMs_(reqDurationMs) {}

// Without a '?', find gives npos and substr keeps the whole URL; "a/b?id=7" becomes "a/b".
std::string HttpRequestException::BuildMessage(const std::string& message, const std::string& url,
                                               int64_t responseCode, double reqDurationMs) {
    // fmt prints the shortest text that round-trips, independent of the locale.
    return fmt::format("{} (responseCode: {}, reqDuration: {}, url: {})", message, responseCode, reqDurationMs,
                       url.substr(0, url.find('?')));
}

std::string HttpRequestException::ToString() const {
    return std::string("Zantic::Zanlib::HttpRequestException: ") + what();
}

} // namespace Zantic::Zanlib
