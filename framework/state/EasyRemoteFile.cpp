// EasyRemoteFile.cpp: look-up order, remote reads, the pre-fetch and the name checks.
#include "framework/state/EasyRemoteFile.h"

#include "framework/base/AsyncUtils.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/HttpUtils.h"
#include "framework/state/ConfigEvents.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"

#include <fmt/format.h>

#include <mutex>
#include <stdexcept>
#include <utility>

namespace Zantic::Zanlib {

// ---- State --------------------------------------------------------------------------------

struct EasyRemoteFile::State {
    std::string Filename;                 // file name, ending allowed
    std::string Folder;                   // folder, or empty
    std::string Url;                      // remote address, or empty
    std::string Source = "none";          // where the text last came from
    std::string Nick;                     // second resource name, or empty
    std::string objName;                  // storage and resource name
    FetchType fetchType = FetchType::OnAccess;

    std::mutex handlersLock;              // guards handlers and nextId
    std::vector<std::pair<uint64_t, std::shared_ptr<ContentHandler>>> handlers;
    uint64_t nextId = 0;

    // Has to run after each change of Filename or Folder, since the look-ups go by objName. Only
    // the last ending is cut: folder "maps" with "cave.v2.json" gives "maps/cave.v2".
    void UpdateObjName() {
        size_t dot = Filename.rfind('.');
        std::string stem = dot == std::string::npos || dot == 0 ? Filename : Filename.substr(0, dot);
        objName = Folder.empty() ? stem : Folder + "/" + stem;
    }
    // The resource texts tried in order, with the name that matched set as Source.
    std::optional<std::string> LoadResource() const {
        // Only reads: after a hit the caller sets Source. For objName "maps/cave" and nick "b" it
        // tries "maps/cave", then "maps/cave-b"; an empty nick ends the search after the first.
        if (auto t = TextResources::Load(objName)) return t;
        if (Nick.empty()) return std::nullopt;
        return TextResources::Load(objName + "-" + Nick);
    }
};

namespace {

using StatePtr = std::shared_ptr<EasyRemoteFile::State>;

void CheckFilename(const std::string& name) {
    if (!EasyRemoteFile::IsValidLevelFileName(name))
        throw std::invalid_argument("EasyRemoteFile: refused file name '" + name + "'");
    // IsValidLevelFileName lets a leading dot through, but ".json" has nothing before its ending
    // to build objName from. A name without a dot passes.
    size_t dot = name.rfind('.');
    if (dot == 0) throw std::invalid_argument("EasyRemoteFile: file name '" + name + "' has no stem");
}
// Empty is accepted here as no folder or no nick; IsValidContentId alone refuses it.
void CheckId(const std::string& id, const char* what) {
    if (!id.empty() && !EasyRemoteFile::IsValidContentId(id))
        throw std::invalid_argument(fmt::format("EasyRemoteFile: refused {} '{}'", what, id));
}

// Takes the url by value, so the coroutine owns its text even if the file's Url changes during the
// read. The pre-fetch, the on-access read and Fetch all come through here and share its time-out
// and limit.
engine::Task<std::string> RemoteRead(std::string url) {
    // Remote text files are level files: they get the level file's reply limit.
    engine::Task<std::string> reading = HttpUtils::HttpReq<std::string>(std::move(url), "GET", {}, 5000, std::nullopt,
                                                                        std::nullopt, std::nullopt, false,
                                                                        HttpReplyLimit::LevelFile());
    co_return co_await reading;
}

// Started by the constructor under PreFetch; holds the state for as long as it runs.
engine::Task<void> Prefetch(StatePtr s, std::string url) {
    if (url.empty()) co_return;
    std::exception_ptr failure;
    try {
        engine::Task<std::string> reading = RemoteRead(url);
        std::string text = co_await reading;
        std::vector<std::shared_ptr<EasyRemoteFile::ContentHandler>> handlers;
        {
            // The handlers are copied under the lock and called after its release: one that
            // subscribes or unsubscribes would otherwise lock the same non-recursive mutex twice.
            // The shared pointers keep a handler alive if it is removed meanwhile; it still gets
            // this one call.
            std::lock_guard lock(s->handlersLock);
            for (const auto& [id, h] : s->handlers) handlers.push_back(h);
        }
        if (!handlers.empty()) {
            // One object passes through the handlers in order of subscription, so each sees what
            // earlier ones changed and may undo their SaveToStorage. What is stored is Content as
            // the last handler left it.
            ContentUpdatedEventArgs args{text, false};
            for (const auto& h : handlers) (*h)(args);
            if (args.SaveToStorage) {
                s->Source = "remote";
                // The raw text as fetched: the level reader parses it later.
                StorageUtils::SaveStringSync(args.Content, s->objName);
            }
        }
    } catch (...) {
        // Takes failures of the read, of a handler and of the save alike; the constructor does not
        // await this task, so they are reported below.
        failure = std::current_exception();
    }
    if (failure) ConfigEvents::Exception("EasyRemoteFile.Fetch", failure);
}

} // namespace

// ---- Construction -------------------------------------------------------------------------

EasyRemoteFile::EasyRemoteFile(std::string filename, std::string url, FetchType fetchType, std::string folder,
                               std::string nick)
    : state_(std::make_shared<State>()) {
    CheckFilename(filename);
    CheckId(folder, "folder");
    CheckId(nick, "nick");
    state_->Filename = std::move(filename);
    state_->Folder = std::move(folder);
    state_->Nick = std::move(nick);
    state_->Url = std::move(url);
    // Tests the stored Url, because the parameter has been moved from by now.
    state_->fetchType = state_->Url.empty() ? FetchType::Never : fetchType;
    // Has to come before the pre-fetch, which saves under objName.
    state_->UpdateObjName();
    if (state_->fetchType == FetchType::PreFetch) Prefetch(state_, state_->Url);
}

// ---- Look-up ------------------------------------------------------------------------------

std::optional<std::string> EasyRemoteFile::TryGetContentSync() {
    ZAN_MAIN_THREAD_ONLY;
    // A stored text wins over the shipped one even when it is empty, as the test is on the
    // optional and not on the string. With neither found, Source keeps its former value.
    if (auto stored = StorageUtils::LoadStringSync(state_->objName)) {
        state_->Source = "storage";
        return stored;
    }
    auto res = state_->LoadResource();
    if (res) state_->Source = "resources";
    return res;
}

engine::Task<std::optional<std::string>> EasyRemoteFile::TryGetContentAsync() {
    ZAN_MAIN_THREAD_ONLY;
    // This pointer keeps the state alive across the suspensions; code after a co_await uses `s`,
    // since the file object itself may be gone by then.
    StatePtr s = state_;
    engine::Task<std::optional<std::string>> reading = StorageUtils::LoadStringAsync(s->objName);
    std::optional<std::string> stored = co_await reading;
    if (stored) {
        s->Source = "storage";
        co_return stored;
    }
    // The resource read works on copies of the names: the worker never touches the state.
    auto load = [objName = s->objName, nick = s->Nick]() -> std::optional<std::string> {
        // Same order as State::LoadResource; a change to one has to be made in the other, or the
        // sync and async look-ups disagree.
        if (auto t = TextResources::Load(objName)) return t;
        if (nick.empty()) return std::nullopt;
        return TextResources::Load(objName + "-" + nick);
    };
    engine::Task<std::optional<std::string>> loading =
        AsyncUtils::RunOnThreadPool(std::move(load), true, "EasyRemoteFile.LoadResource");
    std::optional<std::string> res = co_await loading;
    if (res) s->Source = "resources";
    co_return res;
}

engine::Task<std::optional<std::string>> EasyRemoteFile::GetContentAsyncWithRemoteFetchIfMissing() {
    ZAN_MAIN_THREAD_ONLY;
    StatePtr s = state_;
    engine::Task<std::optional<std::string>> local = TryGetContentAsync();
    std::optional<std::string> text = co_await local;
    // Under PreFetch and Never a local miss ends here with nullopt and no request.
    if (text || s->fetchType != FetchType::OnAccess) co_return text;
    engine::Task<std::string> reading = RemoteRead(s->Url);
    // A failed read throws here, before Source changes. The text goes to the caller alone, neither
    // stored nor shown to the handlers, so the next local miss reads it again.
    std::string remote = co_await reading;
    s->Source = "remote";
    co_return remote;
}

engine::Task<std::string> EasyRemoteFile::Fetch() { return RemoteRead(state_->Url); }

// ---- Event --------------------------------------------------------------------------------

uint64_t EasyRemoteFile::SubscribeRemoteContentFetched(ContentHandler handler) {
    std::lock_guard lock(state_->handlersLock);
    uint64_t id = ++state_->nextId;
    state_->handlers.emplace_back(id, std::make_shared<ContentHandler>(std::move(handler)));
    return id;
}

void EasyRemoteFile::UnsubscribeRemoteContentFetched(uint64_t id) {
    std::lock_guard lock(state_->handlersLock);
    auto& hs = state_->handlers;
    // Ids are unique, so the first hit ends the search, before the erased iterator could be used
    // again.
    for (auto it = hs.begin(); it != hs.end(); ++it)
        if (it->first == id) {
            hs.erase(it);
            return;
        }
}

// ---- Properties ---------------------------------------------------------------------------

const std::string& EasyRemoteFile::Filename() const { return state_->Filename; }
void EasyRemoteFile::SetFilename(std::string filename) {
    ZAN_MAIN_THREAD_ONLY;
    // A refused name throws before anything is written, so the old name and objName stay in force.
    CheckFilename(filename);
    state_->Filename = std::move(filename);
    state_->UpdateObjName();
}
const std::string& EasyRemoteFile::Folder() const { return state_->Folder; }
void EasyRemoteFile::SetFolder(std::string folder) {
    ZAN_MAIN_THREAD_ONLY;
    CheckId(folder, "folder");
    state_->Folder = std::move(folder);
    state_->UpdateObjName();
}
const std::string& EasyRemoteFile::Url() const { return state_->Url; }
void EasyRemoteFile::SetUrl(std::string url) {
    ZAN_MAIN_THREAD_ONLY;
    state_->Url = std::move(url);
}
const std::string& EasyRemoteFile::Source() const { return state_->Source; }
void EasyRemoteFile::SetSource(std::string source) {
    ZAN_MAIN_THREAD_ONLY;
    state_->Source = std::move(source);
}
const std::string& EasyRemoteFile::Nick() const { return state_->Nick; }
void EasyRemoteFile::SetNick(std::string nick) {
    ZAN_MAIN_THREAD_ONLY;
    // No UpdateObjName here: the nick is not part of objName and is joined on at look-up.
    CheckId(nick, "nick");
    state_->Nick = std::move(nick);
}
const std::string& EasyRemoteFile::ObjName() const { return state_->objName; }
FetchType EasyRemoteFile::GetFetchType() const { return state_->fetchType; }

// ---- Name checks --------------------------------------------------------------------------

namespace {
bool IsIdChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}
} // namespace

bool EasyRemoteFile::IsValidContentId(const std::string& id) {
    if (id.empty() || id.size() > 64) return false;
    for (char c : id)
        if (!IsIdChar(c)) return false;
    return true;
}

bool EasyRemoteFile::IsValidLevelFileName(const std::string& name) {
    if (name.empty() || name.size() > 128 || name.find("..") != std::string::npos) return false;
    for (char c : name)
        if (!IsIdChar(c) && c != '.') return false;
    return true;
}

// Segments are passed unescaped, as a percent sign is escaped too: base "b" with "my map" and
// "50%" gives "b/my%20map/50%25". The base itself is copied as it stands.
std::string EasyRemoteFile::BuildUrl(const std::string& base, const std::vector<std::string>& segments) {
    std::string out = base;
    for (const auto& seg : segments) {
        // Dots are not escaped below, so "." and ".." would stay in the address as path steps, and
        // an empty segment would give a double slash.
        if (seg.empty() || seg == "." || seg == "..")
            throw std::invalid_argument("EasyRemoteFile: refused path segment '" + seg + "'");
        out += '/';
        // Unsigned, so that a byte above 0x7F prints as two hex digits and not as a negative
        // number.
        for (unsigned char c : seg) {
            if (IsIdChar(static_cast<char>(c)) || c == '.' || c == '~') out += static_cast<char>(c);
            else out += fmt::format("%{:02X}", c);
        }
    }
    return out;
}

} // namespace Zantic::Zanlib
