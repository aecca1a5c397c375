// EasyRemoteFile.h: a named text file found in the app's storage, in the shipped resources or
// at a remote address.
//
// The local look-up tries the storage copy (object file `objName`), then the text resource
// `objName`, then `objName-Nick`. `objName` is the file name without its ending, prefixed by
// "Folder/" when there is a folder. The fetch policy decides when the remote copy is read:
// PreFetch at creation (a handler of OnRemoteContentFetched may keep it in storage), OnAccess
// when nothing local is found, Never. An empty url means Never. Remote reads never store the text
// unless a pre-fetch handler asks.
//
// Outside names are checked before they become paths or addresses: a file name must match
// [A-Za-z0-9_.-]{1,128} without "..", a folder and a nick [A-Za-z0-9_-]{1,64}; anything else is
// refused with std::invalid_argument. BuildUrl escapes each path segment it appends.
//
// The file's state is shared with its running pre-fetch, so dropping the file mid-fetch is safe.
// Main thread, except subscribing to OnRemoteContentFetched, which is safe from any thread.
#pragma once

#include "engine/async/Task.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zantic::Zanlib {

// When the remote copy is read.
enum class FetchType { PreFetch = 0, Never = 1, OnAccess = 2 };

// What a pre-fetch hands its handlers; a handler sets SaveToStorage to keep the text.
struct ContentUpdatedEventArgs {
    std::string Content;         // the fetched text
    bool SaveToStorage = false;  // false when raised
};

class EasyRemoteFile {
public:
    using ContentHandler = std::function<void(ContentUpdatedEventArgs&)>;

    // Checks the names; an empty url makes the policy Never; PreFetch with a url starts the
    // pre-fetch without waiting. Throws std::invalid_argument for a refused name.
    EasyRemoteFile(std::string filename, std::string url, FetchType fetchType = FetchType::OnAccess,
                   std::string folder = "", std::string nick = "");

    // Storage, then resources; nullopt when neither has it.
    std::optional<std::string> TryGetContentSync();
    // The same with the file and resource reads on a worker; completes on the main thread.
    engine::Task<std::optional<std::string>> TryGetContentAsync();
    // TryGetContentAsync; with nothing local under OnAccess, the remote text (Source "remote").
    // A failed remote read faults the task.
    engine::Task<std::optional<std::string>> GetContentAsyncWithRemoteFetchIfMissing();
    // The remote text whatever the policy (5 s time-out); faults when the read fails.
    engine::Task<std::string> Fetch();

    // Adds a handler for pre-fetched text; returns its id. Any thread.
    uint64_t SubscribeRemoteContentFetched(ContentHandler handler);
    // Removes a handler; unknown ids are ignored. Any thread.
    void UnsubscribeRemoteContentFetched(uint64_t id);

    // ---- Properties ----
    const std::string& Filename() const;
    void SetFilename(std::string filename);     // checked like the constructor's
    const std::string& Folder() const;
    void SetFolder(std::string folder);         // checked like the constructor's
    const std::string& Url() const;
    void SetUrl(std::string url);
    // Where the text last came from: "none", "storage", "resources" or "remote".
    const std::string& Source() const;
    void SetSource(std::string source);
    const std::string& Nick() const;
    void SetNick(std::string nick);             // checked like the constructor's
    // The storage and resource name: [Folder "/"] + Filename without its ending.
    const std::string& ObjName() const;
    FetchType GetFetchType() const;

    // ---- Name checks ----
    // [A-Za-z0-9_-]{1,64}: folders, nicks and content ids.
    static bool IsValidContentId(const std::string& id);
    // [A-Za-z0-9_.-]{1,128} without "..": level-file names.
    static bool IsValidLevelFileName(const std::string& name);
    // `base` followed by "/" and each segment, percent-escaped; throws std::invalid_argument for
    // an empty, "." or ".." segment.
    static std::string BuildUrl(const std::string& base, const std::vector<std::string>& segments);

    struct State;  // shared with a running pre-fetch

private:
    std::shared_ptr<State> state_;  // members and handlers
};

} // namespace Zantic::Zanlib
