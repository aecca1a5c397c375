// BeaconSender.cpp: tracking, the flush under its lock, activation and the periodic flush.
#include "framework/analytics/BeaconSender.h"

#include "engine/async/Scheduler.h"
#include "engine/core/Utf8.h"
#include "engine/platform/Reachability.h"
#include "framework/analytics/AnalyticsHooks.h"
#include "framework/analytics/BeaconCarryOver.h"
#include "framework/analytics/DebugBeacon.h"
#include "framework/analytics/FPSService.h"
#include "framework/analytics/LoggingService.h"
#include "framework/base/AsyncSemaphore.h"
#include "framework/base/AsyncUtils.h"
#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/HttpUtils.h"
#include "framework/base/RangeQueue.h"
#include "framework/base/StringUtils.h"
#include "framework/base/HttpRequestException.h"
#include "framework/base/TaskExtensions.h"
#include "framework/base/TimeUtils.h"
#include "framework/state/InfraState.h"
#include "framework/state/InfraStateLogic.h"

#include <fmt/format.h>

#include <algorithm>
#include <atomic>
#include <deque>
#include <ctime>
#include <limits>
#include <memory>
#include <mutex>
#include <set>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// State
// ---------------------------------------------------------------------------------------------

namespace {

using Record = std::shared_ptr<BeaconIndividuals>;

// Everything one sender holds; replaced whole by ResetForTests so old coroutines stop touching it.
struct SenderState {
    RangeQueue<Record> beaconQueue;                           // records in tracking order
    AsyncSemaphore flushCriticalSectionSemaphore{0, 1};       // one flush at a time
    int32_t flushIntervalMs = 0;                              // 0 until activation
    std::optional<std::set<std::string>> disabledBeaconNames; // events never tracked
    std::atomic<int64_t> lastFlushRequestedUnixTimeMs{0};     // Unix ms of the latest Flush call
    int32_t lastReportedNumberOfFailedQueuedBeacons = 0;      // queue length last reported offline
    size_t transmitByteLimit = BeaconSender::MAX_TRANSMIT_BYTES; // halved by each 413 answer, for the run
    BeaconCommons commons;                                    // the common block
    std::atomic<bool> isActivated{false};                     // Activate has run
    // Records of earlier runs (and of this one once kept at quit), sent before the queue, each
    // with its own common block; the kept file holds exactly these once they were loaded.
    std::deque<CarriedRecord> carried;
    bool carriedLoaded = false;                               // the kept file was read
};

std::mutex gStateLock;              // guards gState's pointer
std::shared_ptr<SenderState> gState; // the sender in use

// The local time zone's offset from UTC in whole minutes (truncated).
int32_t TimezoneOffsetMinutes() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return static_cast<int32_t>(local.tm_gmtoff / 60);
}

// The identity members of the common block.
void FillIdentity(BeaconCommons& c) {
    AppIdentity id;
    try {
        id = AnalyticsHooks::Identity();
    } catch (const std::exception& e) {
        DebugX::LogWarning(std::string("App identity unavailable for telemetry: ") + e.what(), false, true);
        return; // the block keeps what it had
    }
    // Device facts are outside text: one ill-formed byte here would make every transmit unwritable.
    c.system = engine::Utf8::Repair(id.systemName);
    c.component = engine::Utf8::Repair(id.component);
    c.hostname = engine::Utf8::Repair(id.hostname);
    c.env = engine::Utf8::Repair(id.env);
    c.ver = engine::Utf8::Repair(id.ver);
    c.ua_name = engine::Utf8::Repair(id.uaName);
    c.device_type = engine::Utf8::Repair(id.deviceType);
    c.run_id = engine::Utf8::Repair(id.runId);
    c.os_name = engine::Utf8::Repair(id.osName);
    c.os_major = engine::Utf8::Repair(id.osMajor);
}

// The run numbering's members, when the run start has been marked.
void FillRunStart(BeaconCommons& c, const RunStartInfo& info) {
    c.install_id = info.installId;
    c.install_ver = info.installVer;
    c.run_num = info.runNum;
}

std::shared_ptr<SenderState> MakeState() {
    auto s = std::make_shared<SenderState>();
    DebugX::AssertSet("AppInfo.Init");
    FillIdentity(s->commons);
    s->commons.timezone_offset_min = TimezoneOffsetMinutes();
    if (InfraStateLogic::CurrentRunNumber() >= 0 && InfraState::Instance) {
        RunStartInfo info;
        info.installId = InfraStateLogic::InstallId();
        info.installVer = InfraState::Instance->EarliestVersion.Value().value_or("");
        info.runNum = InfraStateLogic::CurrentRunNumber();
        FillRunStart(s->commons, info);
    }
    return s;
}

// The sender in use, created on first use (with its run-start subscription).
std::shared_ptr<SenderState> State() {
    static std::once_flag subscribed;
    std::call_once(subscribed, [] {
        InfraStateLogic::OnRunStartMarked.Subscribe([](const RunStartInfo& info) {
            FillRunStart(State()->commons, info);
        });
    });
    std::lock_guard lock(gStateLock);
    if (!gState) gState = MakeState();
    return gState;
}

// Records waiting, kept ones included.
int32_t Waiting(const SenderState& s) { return s.beaconQueue.Count() + static_cast<int32_t>(s.carried.size()); }

// Makes the kept file hold exactly the carried records (the newest are dropped past its limit).
void SaveCarried(SenderState& s) {
    const std::vector<CarriedRecord> all(s.carried.begin(), s.carried.end());
    const CarrySaveResult r = BeaconCarryOver::Save(all);
    if (!r.ok) return;  // reported; the records stay in memory for this run
    for (size_t i = 0; i < r.dropped; ++i) s.carried.pop_back();
}

// Reads the kept file once per sender; its records go before everything carried since.
void LoadCarriedOnce(SenderState& s) {
    if (s.carriedLoaded) return;
    s.carriedLoaded = true;
    std::vector<CarriedRecord> kept = BeaconCarryOver::Load();
    s.carried.insert(s.carried.begin(), kept.begin(), kept.end());
    if (!kept.empty())
        DebugX::Log(fmt::format("{} telemetry records kept by an earlier run are sent first", kept.size()), false, true);
}

// Releases the flush lock on every path out of a flush.
struct LockRelease {
    std::shared_ptr<SenderState> state;
    ~LockRelease() { state->flushCriticalSectionSemaphore.Release(); }
};

// The two placeholder source positions of stack traces, removed from data texts.
constexpr std::string_view PlaceholderAt = "[0x00000] in <00000000000000000000000000000000>:0 ";
constexpr std::string_view PlaceholderParen = " (at <00000000000000000000000000000000>:0)";

void RemoveAll(std::string& text, std::string_view part) {
    for (size_t pos = text.find(part); pos != std::string::npos; pos = text.find(part, pos)) text.erase(pos, part.size());
}

// ---------------------------------------------------------------------------------------------
// Refusals and caps
// ---------------------------------------------------------------------------------------------

// Reports a record that is refused or dropped: an error line, the debug beacon of a sending
// failure, and a small record "beacon.dropped" naming the event (when the event is not that one).
void RefuseRecord(const std::string& evt, size_t bytes, const std::string& why) {
    const std::string name = HeadOfText(evt, 200);
    BeaconSender::ReportBeaconSendingError("Beacon '" + name + "' dropped: " + why);
    if (evt == "beacon.dropped") return;
    nlohmann::ordered_json info{{"event", name}, {"reason", why}};
    if (bytes > 0) info["bytes"] = bytes;
    BeaconSender::TrackBeacon("error", "beacon.dropped", std::move(info));
}

// Cuts every string in `value` longer than `maxBytes` to its first bytes (iteratively: the data
// may nest as deep as the outside text it came from).
void CutLongStrings(nlohmann::ordered_json& value, size_t maxBytes) {
    std::vector<nlohmann::ordered_json*> todo{&value};
    while (!todo.empty()) {
        nlohmann::ordered_json* v = todo.back();
        todo.pop_back();
        if (v->is_string()) {
            const auto& text = v->get_ref<const std::string&>();
            if (text.size() > maxBytes) *v = HeadOfText(text, maxBytes);
        } else if (v->is_structured()) {
            for (auto& child : *v) todo.push_back(&child);
        }
    }
}

// The data text of an event whose data is over the cap: long strings cut to their first bytes
// and the original size added as "data_capped_from"; only that size when even this is too long.
std::string CapData(nlohmann::ordered_json data, size_t bytes) {
    DebugX::LogWarning(fmt::format("Beacon data of {} bytes is over the cap of {} and is cut", bytes,
                                   BeaconSender::MAX_BEACON_DATA_BYTES), false, true);
    if (data.is_object()) {
        CutLongStrings(data, kQuotedTextBytes);
        data["data_capped_from"] = bytes;
        std::string text = data.dump();
        if (text.size() <= BeaconSender::MAX_BEACON_DATA_BYTES) return text;
    }
    return nlohmann::ordered_json{{"data_capped_from", bytes}}.dump();
}

// ---------------------------------------------------------------------------------------------
// Tracking
// ---------------------------------------------------------------------------------------------

void SetMetaPropIfNotNull(BeaconIndividuals& beacon, const std::string& name, const std::optional<int32_t>& value) {
    if (value) beacon.meta[name] = *value;
}

void SetMetaPropIfNotNull(BeaconIndividuals& beacon, const std::string& name,
                          const std::function<std::optional<std::string>()>& valueGetter) {
    try {
        if (!valueGetter) return;
        if (auto v = valueGetter()) beacon.meta[name] = *v;
    } catch (const std::exception& e) {
        DebugX::LogWarning(fmt::format("Failed to set meta prop '{}': {}", name, e.what()), false, true);
    }
}

void WriteToLocalLogs(const BeaconIndividuals& record, const std::string& dataJson) {
    if (!DebugX::Active()) return;
    std::string dataText = dataJson == "{}" ? std::string() : dataJson;
    std::string head = fmt::format("[{:.3f} {} #{}] ", static_cast<float>(record.run_ms) / 1000.0f,
                                   record.level.empty() ? ' ' : record.level[0], record.record_num);
    std::string console = head + record.event + " " +
                          CapLength(dataText, BeaconSender::MAX_DISPLAY_LOG_RECORD_LENGTH, " ...");
    if (record.level == "error") DebugX::LogError(console, true, true);
    else if (record.level == "warn") DebugX::LogWarning(console, true, true);
    else DebugX::Log(console, true, true);
    std::string stored = CapLength(head + "<b>" + record.event + "</b> " + dataText,
                                   BeaconSender::MAX_CACHED_LOG_RECORD_LENGTH, " ...");
    auto hooks = AnalyticsHooks::Current();
    if (hooks->addLogRecord) hooks->addLogRecord(stored, record.level);
    else LoggingService::Instance().AddLogRecord(stored, record.level);
}

engine::Task<void> TrackBeaconAsync(std::string level, std::string evt, nlohmann::ordered_json data,
                                    std::string moduleName, bool urgent) {
    co_await AsyncUtils::SwitchToMainThread();
    try {
        auto s = State();
        DebugX::AssertSet("State.Created");
        if (s->disabledBeaconNames && s->disabledBeaconNames->count(evt)) {
            DebugX::Log("Beacon " + evt + " is in the disabled list and will not be processed", false, true);
            co_return;
        }
        if (s->beaconQueue.Count() > BeaconSender::MAX_QUEUED_BEACONS) {
            DebugX::LogWarning("Beacon queue is full, beacon will be dropped", false, true);
            co_return;
        }
        if (!InfraState::Instance) throw std::runtime_error("the framework state does not exist yet");
        int64_t now = TimeUtils::UnixTimeMs();
        std::time_t secs = static_cast<std::time_t>(now / 1000);
        std::tm local{};
        localtime_r(&secs, &local);
        std::string dataJson;
        try {
            dataJson = BeaconSender::SerializeData(data);
        } catch (const std::exception& e) {
            RefuseRecord(evt, 0, std::string("its data cannot be written as JSON: ") + e.what());
            co_return;
        }
        RemoveAll(dataJson, PlaceholderAt);
        RemoveAll(dataJson, PlaceholderParen);
        if (dataJson.size() > BeaconSender::MAX_BEACON_DATA_BYTES) dataJson = CapData(std::move(data), dataJson.size());

        auto hooks = AnalyticsHooks::Current();
        auto record = std::make_shared<BeaconIndividuals>();
        record->level = level;
        record->module = moduleName;
        record->event = evt;
        record->fps_data = hooks->fpsData ? hooks->fpsData() : FPSService::Instance().GetData();
        InfraStateLogic::FillBeaconTimings(*record, now, local);
        SetMetaPropIfNotNull(*record, "level_num", InfraState::Instance->ActiveLevelNumFlat.Value());
        SetMetaPropIfNotNull(*record, "level_name", hooks->activeLevelName);
        SetMetaPropIfNotNull(*record, "play_num", InfraState::Instance->PlayNum.Value());
        WriteToLocalLogs(*record, dataJson);
        record->data = dataJson;
        // Written once here, so a record that cannot be (an ill-formed name) never reaches a
        // transmit, where it would fail every later post with it.
        try {
            nlohmann::ordered_json wire = *record;
            record->wireBytes = wire.dump().size();
        } catch (const std::exception& e) {
            RefuseRecord(evt, 0, std::string("it cannot be written as JSON: ") + e.what());
            co_return;
        }
        if (record->wireBytes > BeaconSender::MAX_TRANSMIT_BYTES) {
            RefuseRecord(evt, record->wireBytes, "it is larger than a transmit may be");
            co_return;
        }
        s->beaconQueue.Enqueue(record);
        if (s->flushIntervalMs == 0 || urgent) BeaconSender::Flush();
    } catch (const std::exception& e) {
        BeaconSender::ReportBeaconSendingError(fmt::format("Failed to track beacon: {}", e.what()));
    }
}

// ---------------------------------------------------------------------------------------------
// Flush
// ---------------------------------------------------------------------------------------------

int32_t TimeoutMs() {
    auto v = AnalyticsHooks::Config("beacon_timeout_ms");
    if (!v || !v->is_number()) return 5000;
    double ms = v->get<double>();
    if (!(ms > 0)) return 0;
    if (ms > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    return static_cast<int32_t>(ms);
}

engine::Task<void> FlushAsync() {
    auto s = State();
    s->lastFlushRequestedUnixTimeMs = TimeUtils::UnixTimeMs();
    co_await AsyncUtils::SwitchToMainThread();
    if (!s->isActivated || Waiting(*s) == 0) co_return;
    co_await s->flushCriticalSectionSemaphore.WaitAsync();
    LockRelease release{s};
    // A flush that waited on one a test reset tore down has no sender left to flush.
    if (State() != s || Waiting(*s) == 0) co_return;
    if (!engine::Reachability::IsReachable()) {
        if (Waiting(*s) != s->lastReportedNumberOfFailedQueuedBeacons) {
            DebugX::Log(fmt::format("Skipping beacons flush due to network being unreachable, {} beacons in queue",
                                    Waiting(*s)), false, true);
            s->lastReportedNumberOfFailedQueuedBeacons = Waiting(*s);
        }
        co_return;
    }
    s->lastReportedNumberOfFailedQueuedBeacons = 0;
    // A 413 answer splits the batch and the smaller one goes at once; every other failure keeps
    // the records at the head for the next flush. Each attempt takes its own transmit number.
    // Kept records go first, one group (one common block) per transmit.
    for (;;) {
        if (Waiting(*s) == 0) co_return;
        Transmit transmit;
        size_t bytes = 0;
        auto take = [&](std::shared_ptr<BeaconIndividuals> b) {
            if (transmit.beacons.size() >= static_cast<size_t>(BeaconSender::MAX_BEACONS_IN_TRANSMIT)) return false;
            if (!transmit.beacons.empty() && bytes + b->wireBytes > s->transmitByteLimit) return false;
            bytes += b->wireBytes;
            transmit.beacons.push_back(std::move(b));
            return true;
        };
        const bool keptOnes = !s->carried.empty();
        std::shared_ptr<const BeaconCommons> keptCommons;
        if (keptOnes) {
            keptCommons = s->carried.front().commons;
            for (const CarriedRecord& c : s->carried)
                if (c.commons != keptCommons || !take(c.record)) break;
        } else {
            for (auto& b : s->beaconQueue.PeekRange(BeaconSender::MAX_BEACONS_IN_TRANSMIT))
                if (!take(std::move(b))) break;
        }
        // Takes records of this transmit out of the queue or the kept ones, by identity: a quit
        // may have moved them from the one to the other while the post was under way.
        auto removeSent = [&s](const std::vector<std::shared_ptr<BeaconIndividuals>>& sent) {
            std::set<const BeaconIndividuals*> ids;
            for (const auto& b : sent) ids.insert(b.get());
            int32_t head = 0;
            for (const auto& b : s->beaconQueue.PeekRange(static_cast<int32_t>(sent.size()))) {
                if (!ids.count(b.get())) break;
                ++head;
            }
            s->beaconQueue.RemoveRange(head);
            const size_t before = s->carried.size();
            std::erase_if(s->carried, [&ids](const CarriedRecord& c) { return ids.count(c.record.get()) > 0; });
            if (s->carried.size() != before) SaveCarried(*s);
        };
        int32_t n = InfraStateLogic::GetTransmitNumAndAdvance();
        for (auto& b : transmit.beacons) b->transmit_num = n;
        transmit.common = keptOnes ? *keptCommons : s->commons;
        transmit.client_sending_time_ms = TimeUtils::UnixTimeMs();
        // The record and transmit numbers this post carries reach disk first, so no later run reuses them.
        (void)InfraStateLogic::SaveNumbers();
        // The value is built here, on the main thread; the worker only turns it into text.
        nlohmann::ordered_json body = transmit;

        std::optional<std::string> failure;
        bool tooLarge = false;
        try {
            engine::Task<HttpNoResult> posting =
                HttpUtils::HttpReq<HttpNoResult>(BeaconSender::LOGGING_SERVER_URL(), "POST", HttpContent(std::move(body)),
                                                 TimeoutMs(), std::nullopt, "beacon", std::nullopt, true);
            co_await posting;
        } catch (const HttpRequestException& e) {
            failure = e.what();
            tooLarge = e.ResponseCode() == 413;
        } catch (const std::exception& e) {
            failure = e.what();
        } catch (...) {
            failure = "unknown failure";
        }
        if (State() != s) co_return;  // the sender was replaced meanwhile (tests)
        if (!failure) {
            removeSent(transmit.beacons);
            co_return;
        }
        for (auto& b : transmit.beacons) ++b->failed_transmits;
        BeaconSender::ReportBeaconSendingError(
            fmt::format("Failed to send transmit with {} beacons, they will be retried, fail reason: {}",
                        transmit.beacons.size(), *failure));
        if (!tooLarge) co_return;
        if (transmit.beacons.size() == 1) {
            // The server takes no transmit this record is in: it would block the queue for good.
            removeSent({transmit.beacons.front()});
            RefuseRecord(transmit.beacons.front()->event, bytes, "the server refuses it as too large (413)");
            co_return;  // one drop per flush, so a server refusing everything drains nothing at once
        } else {
            s->transmitByteLimit = std::max<size_t>(1, bytes / 2);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Activation
// ---------------------------------------------------------------------------------------------

engine::Task<void> ActivateAsync(int32_t flushIntervalMs) {
    auto s = State();
    try {
        s->flushIntervalMs = flushIntervalMs;
        s->isActivated = true;
        // The identity may have been incomplete when the block was first built.
        FillIdentity(s->commons);
        LoadCarriedOnce(*s);
        std::string text;
        if (auto v = AnalyticsHooks::Config("disabled_beacons"); v && v->is_string()) text = v->get<std::string>();
        auto names = ParseAsStringArray(text, true, true);
        if (names.empty()) s->disabledBeaconNames.reset();
        else s->disabledBeaconNames = std::set<std::string>(names.begin(), names.end());
        co_await FlushAsync();
    } catch (const std::exception& e) {
        BeaconSender::ReportBeaconSendingError(std::string("Error during BeaconSender activation: ") + e.what());
        co_return;
    }
    if (s->flushIntervalMs < 1) co_return;
    for (;;) {
        int64_t delay64 = s->lastFlushRequestedUnixTimeMs.load() + s->flushIntervalMs - TimeUtils::UnixTimeMs();
        int32_t delay = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(delay64)));
        if (delay >= 1) {
            // Wait, then look again: a flush requested meanwhile moves the next one further out.
            co_await engine::DelayRealtime(delay);
            if (State() != s) co_return; // the sender was replaced (tests)
            continue;
        }
        try {
            co_await FlushAsync();
        } catch (const std::exception& e) {
            BeaconSender::ReportBeaconSendingError(std::string("Error during BeaconSender periodic flush: ") + e.what());
        }
    }
}

// Flushes while each flush sends something, so the last records of the run leave too.
engine::Task<void> FlushAllAsync() {
    auto s = State();
    for (int32_t waiting = Waiting(*s); waiting > 0; waiting = Waiting(*s)) {
        co_await FlushAsync();
        if (State() != s || Waiting(*s) >= waiting) co_return;  // failed, unreachable or inactive
    }
}

engine::Task<void> FlushForQuitAsync(int32_t timeoutMs) {
    try {
        engine::Task<void> flushing = TaskExtensions::WithTimeout(FlushAllAsync(), timeoutMs);
        co_await flushing;
    } catch (const std::exception& e) {
        DebugX::LogWarning(std::string("Quit flush did not finish: ") + e.what(), false, true);
    }
    // What did not leave stays on the device for the next run.
    const int32_t kept = BeaconSender::KeepUnsentForNextRun();
    if (kept > 0) DebugX::Log(fmt::format("{} telemetry records are kept for the next run", kept), false, true);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// BeaconSender
// ---------------------------------------------------------------------------------------------

std::string BeaconSender::LOGGING_SERVER_URL() {
    auto hooks = AnalyticsHooks::Current();
    std::string host = hooks->loggingHost ? hooks->loggingHost() : std::string();
    return host + "/p1";
}

void BeaconSender::TrackBeacon(const std::string& level, const std::string& evt, nlohmann::ordered_json data,
                               const std::string& moduleName, bool urgent) {
    TrackBeaconAsync(level, evt, std::move(data), moduleName, urgent);
}

void BeaconSender::Activate(int32_t flushIntervalMs) {
    ZAN_MAIN_THREAD_ONLY;
    ActivateAsync(flushIntervalMs);
}

engine::Task<void> BeaconSender::Flush() {
    ZAN_MAIN_THREAD_ONLY;
    return FlushAsync();
}

BeaconCommons& BeaconSender::Commons() {
    ZAN_MAIN_THREAD_ONLY;
    return State()->commons;
}
void BeaconSender::SetCommons(const BeaconCommons& commons) {
    ZAN_MAIN_THREAD_ONLY;
    State()->commons = commons;
}
bool BeaconSender::IsActivated() { return State()->isActivated; }
void BeaconSender::SetIsActivated(bool activated) { State()->isActivated = activated; }
int32_t BeaconSender::QueuedCount() {
    ZAN_MAIN_THREAD_ONLY;
    return Waiting(*State());
}

int32_t BeaconSender::KeepUnsentForNextRun() {
    ZAN_MAIN_THREAD_ONLY;
    auto s = State();
    LoadCarriedOnce(*s);
    const int32_t live = s->beaconQueue.Count();
    if (live > 0) {
        auto commons = std::make_shared<const BeaconCommons>(s->commons);
        for (auto& r : s->beaconQueue.PeekRange(live)) s->carried.push_back({std::move(r), commons});
        s->beaconQueue.RemoveRange(live);
    }
    // Written also when nothing new came: what an earlier run kept and this one sent is gone.
    SaveCarried(*s);
    return static_cast<int32_t>(s->carried.size());
}

engine::Task<void> BeaconSender::FlushForQuit(int32_t timeoutMs) {
    ZAN_MAIN_THREAD_ONLY;
    return FlushForQuitAsync(timeoutMs);
}

std::string BeaconSender::SerializeData(const nlohmann::ordered_json& data) {
    if (data.is_null()) return "{}";
    return data.dump();
}

void BeaconSender::ReportBeaconSendingError(const std::string& msg) {
    DebugX::LogError(msg, false, true);
    DebugBeacon::SendDebugBeacon("beacon_send_failed", "error");
}

void BeaconSender::ResetForTests() {
    State(); // keeps the run-start subscription
    std::lock_guard lock(gStateLock);
    gState = MakeState();
}

} // namespace Zantic::Zanlib
