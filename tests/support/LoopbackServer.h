// LoopbackServer.h: a real HTTP server on 127.0.0.1 for tests. It records every request and
// answers with scripted replies: status codes, bodies, delays and dropped connections.
// Reply choice, first match wins: a queued one-shot reply for the path, the handler, the fixed
// route for the path, the default.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib { class Server; }

namespace testsupport {

struct RecordedRequest {
    std::string method;                                // "GET", "POST", ...
    std::string path;                                  // path without the query
    std::multimap<std::string, std::string> params;    // decoded query parameters
    std::multimap<std::string, std::string> headers;   // as received (names as sent)
    std::string body;                                  // raw body
    int remotePort = -1;                               // the client's port: one per connection

    // First value of a query parameter, or "" when absent.
    std::string Param(const std::string& key) const;
    // First value of a header (case-insensitive name), or "" when absent.
    std::string Header(const std::string& name) const;
};

struct ScriptedReply {
    int status = 200;                                  // HTTP status
    std::string body;                                  // response body
    std::string contentType = "application/json";      // Content-Type of the body
    int delayMs = 0;                                   // wait before answering
    bool drop = false;                                 // close the connection mid-reply
    bool chunked = false;                              // stream the body without announcing its length
    std::function<void()> hold;                        // run before answering, outside the server's lock (a test's gate)
};

class LoopbackServer {
public:
    using Handler = std::function<std::optional<ScriptedReply>(const RecordedRequest&)>;

    // Binds a free port on 127.0.0.1 and starts serving. Each connection carries one request
    // unless `keepConnections`: then it stays open for more (idle ones close after a second),
    // as a real server's would; a server that keeps connections waits for idle ones when it goes.
    explicit LoopbackServer(bool keepConnections = false);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int Port() const { return port_; }
    // "http://127.0.0.1:<port>"
    std::string BaseUrl() const;

    // Reply for paths with no other match (initially 200 with an empty body).
    void SetDefault(ScriptedReply reply);
    // Fixed reply for one path.
    void Route(const std::string& path, ScriptedReply reply);
    // One-shot replies for a path, used in order before anything else.
    void Enqueue(const std::string& path, ScriptedReply reply);
    // Computed replies; return nullopt to fall through to the route or default.
    void SetHandler(Handler handler);

    // Every request received so far, in arrival order.
    std::vector<RecordedRequest> Requests() const;
    // Requests received for one path.
    std::vector<RecordedRequest> RequestsTo(const std::string& path) const;
    // Distinct client connections the requests so far came over.
    size_t Connections() const;
    // Blocks until at least `count` requests arrived or the time-out passed; returns whether they did.
    bool WaitForRequests(size_t count, int timeoutMs) const;
    void ClearRequests();

private:
    ScriptedReply Choose(const RecordedRequest& req);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<RecordedRequest> requests_;
    ScriptedReply default_;
    std::map<std::string, ScriptedReply> routes_;
    std::map<std::string, std::deque<ScriptedReply>> queued_;
    Handler handler_;
};

} // namespace testsupport
