// DeepLinkSdk.h: stand-in for the deep-link SDK.
//
// The adapter starts a session with one answer callback, which the SDK calls at the session's
// start and again whenever a link opens the running app. Each answer carries the link object
// (its custom metadata, in the link's own order), the link properties (control parameters; none
// when no link came) and an error text (none on success).
//
// Links come from the engine's activation (DeepLinkActivation: `--link URL` here): a URL's query
// becomes the metadata ("?ztcm_action=lvl&ztc_cid=abc"), led by "~referring_link" = the URL, and
// its path the control parameter "$deeplink_path". The session's first answer carries the link
// the app was opened with, else the scripted first answer (by default: no link). Answers are
// delivered at the next frame on the main thread, as the phone SDK's arrive after start-up.
#pragma once

#include "engine/sdk/SdkCallLog.h"

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

// The link object: the metadata that the link's creator attached.
struct DeepLinkObject {
    std::vector<std::pair<std::string, std::string>> customMetadata; // in the link's order
};

// The link properties: the SDK's control parameters; empty when the answer has no link.
struct DeepLinkProperties {
    std::map<std::string, std::string> controlParams;
};

class DeepLinkSdk {
public:
    using Callback = std::function<void(const DeepLinkObject&, const DeepLinkProperties&,
                                        const std::optional<std::string>& error)>;

    // Starts the session; `callback` gets the first answer at the next frame and every later one.
    // A second call keeps the first session and its callback.
    static void InitSession(Callback callback);
    static bool SessionStarted();

    // ---- Test side ----
    // The first answer when the app was not opened by a link (default: an empty answer).
    static void ScriptFirstAnswer(DeepLinkObject object, DeepLinkProperties properties,
                                  std::optional<std::string> error = std::nullopt);
    // Delivers an answer at the next frame (queued until the session starts).
    static void DeliverAnswer(DeepLinkObject object, DeepLinkProperties properties,
                              std::optional<std::string> error = std::nullopt);
    // The answer a link URL produces.
    static std::pair<DeepLinkObject, DeepLinkProperties> AnswerForUrl(const std::string& url);
    static SdkCallLog& Log();
    // Forgets the session, the script, queued answers and the log.
    static void Reset();
};

} // namespace engine
