/*
 * Turns link URLs and scripted answers into calls of one session callback, delivered through the
 * main scheduler. InitSession subscribes to link activations, posts the first answer and then the
 * answers queued by DeliverAnswer; later links and answers go straight to Post. AnswerForUrl does
 * the parsing for both the opening link and later ones. All of it shares one state object, whose
 * generation number ties each posted answer to the session state that existed when it was posted.
 */
#include "engine/sdk/DeepLinkSdk.h"

#include "engine/async/Scheduler.h"
#include "engine/platform/DeepLink.h"

#include <cstdlib>
#include <memory>
#include <string_view>

namespace engine {

namespace {

struct Answer {
    DeepLinkObject object;             // metadata
    DeepLinkProperties properties;     // control parameters
    std::optional<std::string> error;  // error text
};

struct DeepLinkState {
    SdkCallLog log;                       // recorded calls
    DeepLinkSdk::Callback callback;       // the session's answer callback
    bool started = false;                 // InitSession ran
    Answer firstAnswer;                   // answer when not opened by a link
    std::vector<Answer> pending;          // answers waiting for the session
    EventId subscription = 0;             // listener on link activations, 0 when none
    uint64_t generation = 0;              // bumps at Reset so stale posts are dropped
};

DeepLinkState& S() {
    static DeepLinkState s;
    return s;
}

// Hands the answer to the callback at the next frame.
void Post(Answer answer) {
    // Captured now and compared when the task runs: an answer posted under generation 0 is dropped
    // once Reset has made it 1, even if a new session has installed its own callback by then.
    uint64_t gen = S().generation;
    Scheduler::Main().Post([answer = std::move(answer), gen] {
        if (gen != S().generation || !S().callback) return;
        // Logged only on actual delivery, as metadata count, control parameter count and error
        // text, with null for no error.
        S().log.Add("Answer", {answer.object.customMetadata.size(), answer.properties.controlParams.size(),
                               answer.error ? nlohmann::ordered_json(*answer.error) : nlohmann::ordered_json()});
        // Called through a copy, because the callback may call Reset, which clears the stored
        // function while it would still be running.
        DeepLinkSdk::Callback cb = S().callback;
        cb(answer.object, answer.properties, answer.error);
    });
}

// Gives 0 to 15 for a hex digit of either case, such as 11 for 'b', and -1 for other characters,
// which Decode uses to spot a broken escape.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Form decoding: "+" is a space, "%xx" a byte; a broken escape stays as written.
std::string Decode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        // Needs two characters after the percent sign: "%2B" gives 2 * 16 + 11 = 43, a plus sign,
        // while "%2" at the end stays as it is. The text is read once, so a plus sign decoded this
        // way does not become a space.
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && HexValue(text[i + 1]) >= 0 && HexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(text[i + 1]) * 16 + HexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

void EnsureSubscribed() {
    // Keeps repeated InitSession calls from adding a second listener, which would answer each link
    // twice.
    if (S().subscription) return;
    S().subscription = DeepLinkActivation::Activated().Subscribe([](std::string url) {
        if (!S().started) return;  // the session's first answer reads the opening link itself
        auto [object, properties] = DeepLinkSdk::AnswerForUrl(url);
        Post({std::move(object), std::move(properties), std::nullopt});
    });
}

} // namespace

using Callback = DeepLinkSdk::Callback;

void DeepLinkSdk::InitSession(Callback callback) {
    DeepLinkState& s = S();
    s.log.Add("InitSession");
    EnsureSubscribed();
    if (s.started) return;  // a second start keeps the first session and answers nothing new
    s.callback = std::move(callback);
    s.started = true;
    const std::string& opening = DeepLinkActivation::AbsoluteUrl();
    if (!opening.empty()) {
        auto [object, properties] = AnswerForUrl(opening);
        Post({std::move(object), std::move(properties), std::nullopt});
    } else {
        Post(s.firstAnswer);
    }
    // Posted after the first answer and in arrival order, so the callback hears the opening link
    // or scripted answer before them.
    for (auto& a : s.pending) Post(std::move(a));
    s.pending.clear();
}

bool DeepLinkSdk::SessionStarted() { return S().started; }

void DeepLinkSdk::ScriptFirstAnswer(DeepLinkObject object, DeepLinkProperties properties,
                                    std::optional<std::string> error) {
    // InitSession copies this when it starts the session, so a script set after that has no effect
    // on the session.
    S().firstAnswer = {std::move(object), std::move(properties), std::move(error)};
}

void DeepLinkSdk::DeliverAnswer(DeepLinkObject object, DeepLinkProperties properties,
                                std::optional<std::string> error) {
    Answer a{std::move(object), std::move(properties), std::move(error)};
    if (!S().started) S().pending.push_back(std::move(a));
    else Post(std::move(a));
}

std::pair<DeepLinkObject, DeepLinkProperties> DeepLinkSdk::AnswerForUrl(const std::string& url) {
    DeepLinkObject object;
    DeepLinkProperties properties;
    object.customMetadata.emplace_back("~referring_link", url);
    std::string_view rest(url);
    // The fragment goes first, so a question mark inside it cannot be taken for the start of the
    // query.
    rest = rest.substr(0, rest.find('#'));
    std::string_view query;
    if (size_t q = rest.find('?'); q != std::string_view::npos) {
        query = rest.substr(q + 1);
        rest = rest.substr(0, q);
    }
    // Searched only after the query is cut off, so a "://" inside a parameter value is not
    // mistaken for the scheme.
    if (size_t scheme = rest.find("://"); scheme != std::string_view::npos) rest = rest.substr(scheme + 3);
    size_t slash = rest.find('/');
    properties.controlParams["$deeplink_path"] = slash == std::string_view::npos ? std::string("/") : std::string(rest.substr(slash));
    while (!query.empty()) {
        size_t amp = query.find('&');
        std::string_view part = query.substr(0, amp);
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (part.empty()) continue;
        // Split at the first equals sign before decoding, so "a=b=c" gives the value "b=c" and an
        // escaped "%3D" or "%26" stays inside its key or value.
        size_t eq = part.find('=');
        std::string key = Decode(std::string(part.substr(0, eq)));
        std::string value = eq == std::string_view::npos ? std::string() : Decode(std::string(part.substr(eq + 1)));
        // A parameter without a name, such as "=v", is dropped; "a" alone gets an empty value, and
        // repeated keys are all kept.
        if (!key.empty()) object.customMetadata.emplace_back(std::move(key), std::move(value));
    }
    return {std::move(object), std::move(properties)};
}

SdkCallLog& DeepLinkSdk::Log() { return S().log; }

void DeepLinkSdk::Reset() {
    DeepLinkState& s = S();
    s.log.Clear();
    s.callback = nullptr;
    s.started = false;
    s.firstAnswer = {};
    s.pending.clear();
    // Counts on instead of returning to zero, so a number held by a task still waiting is not used
    // again.
    ++s.generation;
    if (s.subscription) DeepLinkActivation::Activated().Unsubscribe(s.subscription);
    s.subscription = 0;
}

} // namespace engine
