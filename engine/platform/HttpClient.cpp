// HttpClient.cpp: one background thread drives a curl multi handle for every request in flight.
#include "engine/platform/HttpClient.h"

#include "engine/async/Scheduler.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------------------
// URL rule
// ---------------------------------------------------------------------------------------------

namespace {

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool IsLoopbackHost(const std::string& rawHost) {
    std::string host = Lower(rawHost);
    if (host == "localhost" || host == "::1" || host == "[::1]") return true;
    // 127.0.0.0/8 in dotted-quad form only: four decimal parts, the first 127.
    int parts = 0;
    size_t i = 0;
    while (i <= host.size()) {
        size_t j = host.find('.', i);
        if (j == std::string::npos) j = host.size();
        std::string part = host.substr(i, j - i);
        if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), ::isdigit)) return false;
        int value = std::stoi(part);
        if (value > 255 || (parts == 0 && value != 127)) return false;
        ++parts;
        i = j + 1;
        if (j == host.size()) break;
    }
    return parts == 4;
}

// RFC 6761: names under "invalid" never resolve, so no lookup need be started for one.
bool IsInvalidHost(const std::string& rawHost) {
    std::string host = Lower(rawHost);
    while (!host.empty() && host.back() == '.') host.pop_back();
    constexpr std::string_view kTld = "invalid";
    if (host == kTld) return true;
    return host.size() > kTld.size() && host.compare(host.size() - kTld.size(), kTld.size(), kTld) == 0 &&
           host[host.size() - kTld.size() - 1] == '.';
}

} // namespace

bool IsAllowedHttpUrl(const std::string& url, std::string* why) {
    auto refuse = [&](const std::string& text) {
        if (why) *why = text;
        return false;
    };
    CURLU* u = curl_url();
    if (!u) return refuse("out of memory");
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        curl_url_cleanup(u);
        return refuse("malformed URL");
    }
    char* scheme = nullptr;
    char* host = nullptr;
    curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
    curl_url_get(u, CURLUPART_HOST, &host, 0);
    std::string s = scheme ? Lower(scheme) : "";
    std::string h = host ? host : "";
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    if (h.empty()) return refuse("URL without a host");
    if (s == "https") {
        if (IsInvalidHost(h)) return refuse("the host " + h + " is under .invalid and never resolves");
        return true;
    }
    if (s == "http") {
        if (IsLoopbackHost(h)) return true;
        return refuse("plain http is allowed only to loopback hosts");
    }
    return refuse("unsupported URL scheme '" + s + "'");
}

// ---------------------------------------------------------------------------------------------
// HttpRequest set-up
// ---------------------------------------------------------------------------------------------

std::shared_ptr<HttpRequest> HttpRequest::Create(std::string url, std::string method) {
    return std::shared_ptr<HttpRequest>(new HttpRequest(std::move(url), std::move(method)));
}

void HttpRequest::SetUploadBody(std::string bytes) {
    upload_ = std::move(bytes);
    hasBody_ = true;
}

void HttpRequest::SetRequestHeader(std::string name, std::string value) {
    headers_.emplace_back(std::move(name), std::move(value));
}

void HttpRequest::SetTimeoutSeconds(int32_t seconds) { timeoutSeconds_ = std::max(0, seconds); }

void HttpRequest::SetMaxReplyBytes(size_t bytes) { maxReplyBytes_ = std::max<size_t>(1, bytes); }

std::string HttpRequest::ResponseHeader(const std::string& name) const {
    std::string want = Lower(name);
    for (const auto& [k, v] : replyHeaders_)
        if (Lower(k) == want) return v;
    return "";
}

// ---------------------------------------------------------------------------------------------
// Worker
// ---------------------------------------------------------------------------------------------

namespace {
std::atomic<size_t> gConnectionsOpened{0}; // new connections made so far, by every worker
} // namespace

class HttpClientWorker {
public:
    HttpClientWorker() {
        Scheduler::Main(); // made first, so it is there for this worker's last post
        static std::once_flag curlReady;
        std::call_once(curlReady, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { Loop(); });
    }
    HttpClientWorker(const HttpClientWorker&) = delete;
    HttpClientWorker& operator=(const HttpClientWorker&) = delete;
    ~HttpClientWorker() { (void)Stop(); }

    // Ends the thread and drops every transfer still running, without waiting on them; returns
    // the requests that will never complete (sent and not finished). Call once, off the thread.
    std::vector<std::shared_ptr<HttpRequest>> Stop() {
        std::vector<std::shared_ptr<HttpRequest>> unfinished;
        if (!thread_.joinable()) return unfinished;
        stopping_ = true;
        curl_multi_wakeup(multi_);
        thread_.join();
        // Every handle was made with CURLOPT_QUICK_EXIT: removing one whose name lookup is still
        // running forgets the resolver thread instead of joining it, so this never waits on DNS.
        for (auto& [easy, t] : transfers_) {
            curl_multi_remove_handle(multi_, easy);
            curl_easy_cleanup(easy);
            curl_slist_free_all(t->headers);
            unfinished.push_back(std::move(t->req));
        }
        transfers_.clear();
        curl_multi_cleanup(multi_);
        multi_ = nullptr;
        std::lock_guard lock(mu_);
        for (auto& r : incoming_) unfinished.push_back(std::move(r));
        incoming_.clear();
        inFlight_ -= unfinished.size();
        return unfinished;
    }

    void Start(std::shared_ptr<HttpRequest> req) {
        {
            std::lock_guard lock(mu_);
            incoming_.push_back(std::move(req));
            ++inFlight_;
        }
        curl_multi_wakeup(multi_);
    }

    // Sent and not yet finished.
    size_t InFlight() const { return inFlight_.load(); }

    // Completes a request on the main thread at the next frame. A completion dropped unrun (a
    // scheduler reset) abandons the request, so the coroutines awaiting it end instead of leaking.
    void Finish(std::shared_ptr<HttpRequest> req) {
        auto pending = std::make_shared<PendingCompletion>(std::move(req));
        MainThread::Post([pending] { pending->Run(); });
        --inFlight_; // after the post: a request no longer in flight has its completion queued
    }

private:
    // A posted completion: completes its request when run, abandons it when dropped unrun.
    class PendingCompletion {
    public:
        explicit PendingCompletion(std::shared_ptr<HttpRequest> req) : req_(std::move(req)) {}
        PendingCompletion(const PendingCompletion&) = delete;
        PendingCompletion& operator=(const PendingCompletion&) = delete;
        ~PendingCompletion() {
            if (req_) req_->Abandon();
        }
        // Completes the request (main thread); once.
        void Run() {
            if (auto req = std::move(req_)) req->Complete();
        }

    private:
        std::shared_ptr<HttpRequest> req_; // null once run
    };

    struct Transfer {
        std::shared_ptr<HttpRequest> req; // kept alive while in flight
        curl_slist* headers = nullptr;    // header list owned by the transfer
        char errbuf[CURL_ERROR_SIZE] = {}; // curl's detailed error text
    };


    static size_t OnBody(char* data, size_t size, size_t n, void* user) {
        auto* req = static_cast<HttpRequest*>(user);
        const size_t bytes = size * n;
        if (bytes > req->maxReplyBytes_ - req->body_.size()) {
            // Returning short aborts the transfer: nothing past the limit is kept.
            req->replyTooLarge_ = true;
            return 0;
        }
        req->body_.append(data, bytes);
        return bytes;
    }
    static size_t OnHeader(char* data, size_t size, size_t n, void* user) {
        auto* req = static_cast<HttpRequest*>(user);
        std::string line(data, size * n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
        if (line.rfind("HTTP/", 0) == 0) {
            req->statusLine_ = line; // a new response (after 100-continue or a redirect reply)
            req->replyHeaders_.clear();
        } else if (auto colon = line.find(':'); colon != std::string::npos) {
            size_t v = line.find_first_not_of(" \t", colon + 1);
            req->replyHeaders_.emplace_back(line.substr(0, colon), v == std::string::npos ? "" : line.substr(v));
        }
        return size * n;
    }

    void Begin(std::shared_ptr<HttpRequest> req) {
        std::string why;
        if (!IsAllowedHttpUrl(req->url_, &why)) {
            req->result_ = HttpResult::ConnectionError;
            req->error_ = "Request refused: " + why;
            Finish(std::move(req));
            return;
        }
        auto t = std::make_unique<Transfer>();
        t->req = req;
        CURL* e = curl_easy_init();
        curl_easy_setopt(e, CURLOPT_URL, req->url_.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_QUICK_EXIT, 1L);   // removal never joins a hung resolver thread
        curl_easy_setopt(e, CURLOPT_TIMEOUT, static_cast<long>(req->timeoutSeconds_));
        // An announced length over the limit is refused before any body byte arrives.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(req->maxReplyBytes_));
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errbuf);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, req.get());
        curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &OnHeader);
        curl_easy_setopt(e, CURLOPT_HEADERDATA, req.get());
        curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());

        const std::string& m = req->method_;
        if (m == "GET") {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        } else if (m == "HEAD") {
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        } else if (m == "POST") {
            curl_easy_setopt(e, CURLOPT_POST, 1L);
        } else {
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, m.c_str());
        }
        if (req->hasBody_ || m == "POST") {
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(req->upload_.size()));
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, req->upload_.data());
            if (m == "GET") curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "GET");
        }
        for (const auto& [k, v] : req->headers_)
            t->headers = curl_slist_append(t->headers, (k + ": " + v).c_str());
        t->headers = curl_slist_append(t->headers, "Expect:"); // no 100-continue round trip
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);

        curl_multi_add_handle(multi_, e);
        transfers_[e] = std::move(t);
    }

    void End(CURL* e, CURLcode code) {
        auto it = transfers_.find(e);
        if (it == transfers_.end()) return;
        std::unique_ptr<Transfer> t = std::move(it->second);
        transfers_.erase(it);
        HttpRequest& req = *t->req;
        long status = 0;
        curl_easy_getinfo(e, CURLINFO_RESPONSE_CODE, &status);
        long connects = 0;
        if (curl_easy_getinfo(e, CURLINFO_NUM_CONNECTS, &connects) == CURLE_OK && connects > 0)
            gConnectionsOpened += static_cast<size_t>(connects);
        if (req.replyTooLarge_ || code == CURLE_FILESIZE_EXCEEDED) {
            req.replyTooLarge_ = true;
            req.result_ = HttpResult::ConnectionError;
            req.error_ = "Reply larger than the limit of " + std::to_string(req.maxReplyBytes_) + " bytes (status " +
                         std::to_string(status) + ")";
            req.responseCode_ = 0;
            req.body_.clear();
            req.body_.shrink_to_fit();
        } else if (code != CURLE_OK) {
            req.result_ = HttpResult::ConnectionError;
            req.error_ = t->errbuf[0] ? std::string(t->errbuf) : std::string(curl_easy_strerror(code));
            req.responseCode_ = 0;
        } else if (status >= 400) {
            req.result_ = HttpResult::ProtocolError;
            req.responseCode_ = status;
            req.error_ = req.statusLine_.empty() ? "HTTP " + std::to_string(status) : req.statusLine_;
        } else {
            req.result_ = HttpResult::Success;
            req.responseCode_ = status;
        }
        curl_multi_remove_handle(multi_, e);
        curl_easy_cleanup(e);
        curl_slist_free_all(t->headers);
        Finish(std::move(t->req));
    }

    void Loop() {
        while (!stopping_) {
            std::deque<std::shared_ptr<HttpRequest>> batch;
            {
                std::lock_guard lock(mu_);
                batch.swap(incoming_);
            }
            for (auto& r : batch) Begin(std::move(r));
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left))
                if (msg->msg == CURLMSG_DONE) End(msg->easy_handle, msg->data.result);
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    CURLM* multi_ = nullptr;                                 // every transfer in flight
    std::thread thread_;                                     // runs Loop
    std::atomic<bool> stopping_{false};                      // set at shutdown
    std::mutex mu_;                                          // guards incoming_
    std::deque<std::shared_ptr<HttpRequest>> incoming_;      // sent, not yet added
    std::map<CURL*, std::unique_ptr<Transfer>> transfers_;   // worker thread only
    std::atomic<size_t> inFlight_{0};                        // sent and not yet finished
};

// ---------------------------------------------------------------------------------------------
// The client: one worker at a time
// ---------------------------------------------------------------------------------------------

namespace {

struct Client {
    std::mutex mu;                                     // guards the worker
    std::unique_ptr<HttpClientWorker> worker;          // made by the first Send after a shutdown
    std::vector<std::shared_ptr<HttpRequest>> parked;  // dropped by the exit's stop, kept as they were
};

// Never destroyed, like the main scheduler: what is parked here at exit stays reachable.
Client& TheClient() {
    static Client* const client = new Client();
    return *client;
}

// Stops the worker when the process ends without a shutdown. The requests it drops are parked,
// not abandoned: their waiting coroutines would be torn down after the statics they may use.
struct ExitStop {
    ExitStop() = default;
    ExitStop(const ExitStop&) = delete;
    ExitStop& operator=(const ExitStop&) = delete;
    ~ExitStop() {
        Client& c = TheClient();
        std::lock_guard lock(c.mu);
        if (!c.worker) return;
        for (auto& r : c.worker->Stop()) c.parked.push_back(std::move(r));
        c.worker.reset();
    }
};

HttpClientWorker& Worker() {
    Client& c = TheClient();
    std::lock_guard lock(c.mu);
    if (!c.worker) {
        c.worker = std::make_unique<HttpClientWorker>();
        static ExitStop exitStop; // after the worker's first start, so it runs before statics made earlier
    }
    return *c.worker;
}

} // namespace

void ShutdownHttpClient() {
    std::unique_ptr<HttpClientWorker> worker;
    {
        Client& c = TheClient();
        std::lock_guard lock(c.mu);
        worker = std::move(c.worker);
    }
    if (!worker) return;
    std::vector<std::shared_ptr<HttpRequest>> unfinished = worker->Stop();
    worker.reset();
    for (auto& r : unfinished) r->Abandon();
}

// ---------------------------------------------------------------------------------------------
// Send
// ---------------------------------------------------------------------------------------------

AsyncOperation& HttpRequest::Send() {
    if (sent_) throw std::logic_error("HttpRequest::Send called twice");
    sent_ = true;
    Worker().Start(shared_from_this());
    return *this;
}

size_t HttpRequestsInFlight() {
    Client& c = TheClient();
    std::lock_guard lock(c.mu);
    return c.worker ? c.worker->InFlight() : 0;
}
size_t HttpConnectionsOpened() { return gConnectionsOpened.load(); }

} // namespace engine
