// HttpUtils.cpp
#include "framework/base/HttpUtils.h"

#include "engine/platform/HttpClient.h"
#include "framework/base/DebugX.h"
#include "framework/base/WebRequestAwaiter.h"

#include <algorithm>
#include <chrono>
#include <string_view>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Escaping and time-outs
// ---------------------------------------------------------------------------------------------

std::string HttpUtils::UrlEscape(std::string_view value) {
    // Letters, digits and - _ . ~ * ( ) are not listed here, so they pass through unchanged.
    static constexpr std::string_view kReserved = "@&;:<>=?\"'/\\!#%+$,{}|^[]`";
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        // The unsigned value keeps the shifts below in range where char is signed: byte 0xC3 gives
        // indexes 12 and 3, written "%c3".
        auto b = static_cast<unsigned char>(ch);
        // A space becomes '+', while a real '+' is in kReserved and becomes "%2b", so the two stay
        // distinct in the result.
        if (b == ' ') {
            out += '+';
        } else if (b < 0x20 || b > 0x7E || kReserved.find(ch) != std::string_view::npos) {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        } else {
            out += ch;
        }
    }
    return out;
}

// The division drops the fraction: 2999 gives 2, while 999, 0 and negative values all end up as 1.
int32_t HttpUtils::TimeoutSeconds(int32_t timeoutMs) {
    // A time-out below one second would mean "none" to the client; keep a limit instead.
    return std::max<int32_t>(1, timeoutMs / 1000);
}

// ---------------------------------------------------------------------------------------------
// Requests
// ---------------------------------------------------------------------------------------------

engine::Task<std::string> HttpUtils::SendForText(std::string url, std::string method, std::optional<std::string> body,
                                                 int32_t timeoutMs, std::optional<HttpHeaders> reqHeaders,
                                                 size_t maxReplyBytes) {
    std::shared_ptr<engine::HttpRequest> req = engine::HttpRequest::Create(url, method);
    req->SetMaxReplyBytes(maxReplyBytes);
    // The test is for presence, not length, so an empty text still counts as a body.
    if (body) req->SetUploadBody(std::move(*body));
    req->SetRequestHeader("Content-Type", "application/json");
    req->SetTimeoutSeconds(TimeoutSeconds(timeoutMs));
    // Runs after the default Content-Type, so a caller's own header of that name is set later than
    // the default one.
    if (reqHeaders)
        for (const auto& [headerName, values] : *reqHeaders)
            for (const auto& v : values) req->SetRequestHeader(headerName, v);

    // A steady clock is not moved by changes to the system time. The end is read once this
    // coroutine resumes, so any wait before the resumption counts too.
    auto start = std::chrono::steady_clock::now();
    WebRequestAwaiter done = GetAwaiter(req->Send());
    co_await done;
    double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();

    // Tested before the HTTP status, so a request with both flags set is reported as a network
    // error.
    if (req->IsNetworkError())
        throw HttpRequestException("Network error: " + req->Error(), url, req->ResponseCode(), ms);
    if (req->IsHttpError())
        throw HttpRequestException("HTTP error: " + req->Error(), url, req->ResponseCode(), ms);
    co_return req->DownloadedBytes();
}

engine::Task<void> HttpUtils::HttpReq(std::string url, std::optional<std::string> method, HttpContent content,
                                      int32_t timeoutMs, std::optional<std::string> name,
                                      bool serializeAndDeserializeOnWorkerThread) {
    // The explicit template argument picks the typed HttpReq rather than this overload. With no
    // expected codes given, every failure is logged there before it reaches the caller through the
    // await.
    engine::Task<HttpNoResult> request = HttpReq<HttpNoResult>(std::move(url), std::move(method), std::move(content),
                                                               timeoutMs, std::nullopt, std::move(name), std::nullopt,
                                                               serializeAndDeserializeOnWorkerThread);
    co_await request;
}

// Rethrows the stored exception only to sort it by type, so `failure` must not be null. Nothing
// escapes to the caller from here; HttpReq rethrows the same exception afterwards, logged or not.
void HttpUtils::ReportFailure(const std::string& url, const std::optional<std::vector<int64_t>>& expectedCodes,
                              const std::exception_ptr& failure) {
    std::string text;
    try {
        std::rethrow_exception(failure);
    } catch (const HttpRequestException& e) {
        // Listing code 0 silences transport failures as well, since they carry that code.
        if (expectedCodes &&
            std::find(expectedCodes->begin(), expectedCodes->end(), e.ResponseCode()) != expectedCodes->end())
            return;
        text = e.ToString();
    } catch (const std::exception& e) {
        text = e.what();
    } catch (...) {
        text = "unknown exception";
    }
    // No stack trace is available here; the slot stays empty.
    DebugX::LogWarning("Failed to send request to " + url + ": " + text + " ");
}

} // namespace Zantic::Zanlib
