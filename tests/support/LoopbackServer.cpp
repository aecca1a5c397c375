#include "tests/support/LoopbackServer.h"

#include <httplib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <set>
#include <stdexcept>

namespace testsupport {

namespace {
bool SameNoCase(const std::string& a, const std::string& b) {
    // The sizes are compared first because std::equal reads as many characters of b as a has. The
    // casts matter because tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}
} // namespace

std::string RecordedRequest::Param(const std::string& key) const {
    auto it = params.find(key);
    // A missing parameter and one that is present but empty both give an empty string.
    return it == params.end() ? std::string() : it->second;
}

std::string RecordedRequest::Header(const std::string& name) const {
    // HTTP header names ignore case, so a lookup by key alone could miss a header the client
    // spelled differently.
    for (auto& [k, v] : headers) {
        if (SameNoCase(k, name)) return v;
    }
    return {};
}

LoopbackServer::LoopbackServer(bool keepConnections) : server_(std::make_unique<httplib::Server>()) {
    // An idle kept connection holds a worker until its time-out, and stopping waits for it.
    server_->set_keep_alive_max_count(keepConnections ? 100 : 1);
    server_->set_keep_alive_timeout(1);
    auto handle = [this](const httplib::Request& in, httplib::Response& out) {
        RecordedRequest req;
        req.method = in.method;
        req.path = in.path;
        for (auto& [k, v] : in.params) req.params.emplace(k, v);
        for (auto& [k, v] : in.headers) req.headers.emplace(k, v);
        req.body = in.body;
        req.remotePort = in.remote_port;
        ScriptedReply reply;
        {
            // Recording and choosing under one lock keeps queued replies in the order of the
            // recorded requests, even when several workers run at once.
            std::lock_guard lock(mutex_);
            requests_.push_back(req);
            reply = Choose(req);
        }
        // Waiters are woken before any hold or delay, so a test can see that a request has arrived
        // while its reply is still held back.
        arrived_.notify_all();
        if (reply.hold) reply.hold();
        if (reply.delayMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(reply.delayMs));
        out.status = reply.status;
        if (reply.drop) {
            // Announce a body, then abort while sending it: the client sees a broken transfer.
            out.set_content_provider(1024, reply.contentType,
                                     [](size_t, size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (reply.chunked) {
            // The body is shared with the provider because that runs after this callback has
            // returned and reply is gone.
            auto body = std::make_shared<std::string>(std::move(reply.body));
            out.set_chunked_content_provider(reply.contentType, [body](size_t offset, httplib::DataSink& sink) {
                if (offset >= body->size()) {
                    sink.done();
                    return true;
                }
                // Pieces are at most 64 KiB. A body of 100 KiB goes out as 65536 and then 36864
                // bytes, and the call at offset 102400 ends it; an empty body ends at the first
                // call.
                const size_t n = std::min<size_t>(64 * 1024, body->size() - offset);
                return sink.write(body->data() + offset, n);
            });
            return;
        }
        out.set_content(reply.body, reply.contentType.c_str());
    };
    // Clients that keep connections open each hold a worker while idle: plenty of workers.
    server_->new_task_queue = [] { return new httplib::ThreadPool(32); };
    server_->Get(".*", handle);
    server_->Post(".*", handle);
    server_->Put(".*", handle);
    server_->Delete(".*", handle);
    // The system picks a free port, so servers running side by side do not collide.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("loopback server: cannot bind 127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() {
    // Stopping comes first because the thread sits in listen_after_bind until then. Joining it
    // keeps the callback, which uses this object, from outliving it.
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void LoopbackServer::SetDefault(ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    default_ = std::move(reply);
}

void LoopbackServer::Route(const std::string& path, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    // A route stays until it is replaced, whereas a queued reply is used up by one request.
    routes_[path] = std::move(reply);
}

void LoopbackServer::Enqueue(const std::string& path, ScriptedReply reply) {
    std::lock_guard lock(mutex_);
    queued_[path].push_back(std::move(reply));
}

void LoopbackServer::SetHandler(Handler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

// The caller must hold mutex_, and the handler is run under it too. The order is queue, handler,
// route, default: with a single 500 queued for a path, the first request there gets the 500 and
// the next goes on to the handler.
ScriptedReply LoopbackServer::Choose(const RecordedRequest& req) {
    if (auto q = queued_.find(req.path); q != queued_.end() && !q->second.empty()) {
        ScriptedReply r = std::move(q->second.front());
        q->second.pop_front();
        return r;
    }
    if (handler_) {
        if (auto r = handler_(req)) return *r;
    }
    if (auto it = routes_.find(req.path); it != routes_.end()) return it->second;
    return default_;
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

std::vector<RecordedRequest> LoopbackServer::RequestsTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    std::vector<RecordedRequest> out;
    for (auto& r : requests_) if (r.path == path) out.push_back(r);
    return out;
}

bool LoopbackServer::WaitForRequests(size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // The count is the total since the last ClearRequests, not the number of new arrivals, so
    // requests already recorded satisfy it at once. The result is false when the time runs out
    // first.
    return arrived_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return requests_.size() >= count; });
}

size_t LoopbackServer::Connections() const {
    std::lock_guard lock(mutex_);
    // Connections are told apart by the client's port: two requests over one kept connection count
    // as one. Cleared requests no longer count.
    std::set<int> ports;
    for (auto& r : requests_) ports.insert(r.remotePort);
    return ports.size();
}

void LoopbackServer::ClearRequests() {
    std::lock_guard lock(mutex_);
    // Only the record is emptied; queued replies, routes and the handler stay in force.
    requests_.clear();
}

} // namespace testsupport
