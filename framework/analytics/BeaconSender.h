// BeaconSender.h: the telemetry sender.
//
// Every event becomes one record, built on the main thread, written to the local logs and queued
// in memory (at most 1001 wait; later ones are dropped with a warning). Nothing leaves before
// Activate. A flush posts the oldest records (at most 100) as one transmit to the logging host's
// "/p1"; one flush runs at a time, in arrival order. Each attempt takes a new transmit number; a
// failed attempt keeps its records at the head with failed_transmits + 1 and is retried at the
// next flush (no back-off). While the network is unreachable a flush is skipped and consumes no
// number. The transmit's JSON value is built on the main thread; only its text is made on a
// worker. What the quit's flush cannot send is kept on the device (BeaconCarryOver.h) and sent
// first by the next run's flushes, each group with the common block of its own run.
//
// Limits, so one bad record or batch cannot block the queue: a record whose JSON cannot be
// written (an ill-formed name) is refused when it is queued, with a report; event data over
// MAX_BEACON_DATA_BYTES has its long strings cut (and says so in "data_capped_from"); a transmit
// holds at most MAX_TRANSMIT_BYTES of records. A 413 answer halves that for the rest of the run
// and the smaller batch goes at once; a single record the server still refuses is dropped. Every
// drop is reported as the record "beacon.dropped" {event, reason, bytes}. Network failures and
// other error answers keep the records at the head for the next flush, as before.
//
// TrackBeacon may be called from any thread; everything else is main thread.
#pragma once

#include "engine/async/Task.h"
#include "framework/analytics/BeaconRecords.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <string>

namespace Zantic::Zanlib {

class BeaconSender {
public:
    static constexpr const char* DEFAULT_MODULE = "default";    // module of the event API's records
    static constexpr int32_t MAX_QUEUED_BEACONS = 1000;          // a record is dropped above this
    static constexpr int32_t MAX_BEACONS_IN_TRANSMIT = 100;      // records per transmit
    static constexpr int32_t MAX_DISPLAY_LOG_RECORD_LENGTH = 16000; // console cap of the data text
    static constexpr int32_t MAX_CACHED_LOG_RECORD_LENGTH = 500; // cap of the log-store line
    static constexpr size_t MAX_BEACON_DATA_BYTES = 128 * 1024;  // an event's data text is cut above this
    static constexpr size_t MAX_TRANSMIT_BYTES = 512 * 1024;     // records per transmit, by their JSON size

    // The logging host's address with the path "/p1".
    static std::string LOGGING_SERVER_URL();

    // Builds and queues one record on the main thread; flushes at once when urgent or while the
    // interval is 0. Returns at once; never throws.
    static void TrackBeacon(const std::string& level, const std::string& evt, nlohmann::ordered_json data = nullptr,
                            const std::string& moduleName = DEFAULT_MODULE, bool urgent = true);
    // Enables sending, reads `disabled_beacons`, flushes once and, for an interval of 1 or more,
    // flushes periodically for the rest of the process. Returns at once.
    static void Activate(int32_t flushIntervalMs);
    // Sends at most one transmit; completes when it was sent, failed or skipped.
    static engine::Task<void> Flush();
    // The quit's flush: transmits while each one succeeds, for at most `timeoutMs`; whatever is
    // still waiting then is kept for the next run (KeepUnsentForNextRun). Never fails.
    static engine::Task<void> FlushForQuit(int32_t timeoutMs);
    // Moves every queued record to the kept file, with the common block as it is now; returns
    // how many records the file holds. A flush later in this run still sends them (and takes them
    // out of the file).
    static int32_t KeepUnsentForNextRun();

    // The common block of the next transmit (main thread).
    static BeaconCommons& Commons();
    static void SetCommons(const BeaconCommons& commons);
    // Whether Activate has run.
    static bool IsActivated();
    static void SetIsActivated(bool activated);
    // Records waiting, kept ones included (main thread).
    static int32_t QueuedCount();

    // Compact JSON text of event data; "{}" for none. Throws for data that cannot be written.
    static std::string SerializeData(const nlohmann::ordered_json& data);
    // Logs `msg` as an error and sends the debug beacon "beacon_send_failed".
    static void ReportBeaconSendingError(const std::string& msg);

    // A fresh sender: empty queue, not activated, new common block; old loops stop (tests).
    static void ResetForTests();
};

} // namespace Zantic::Zanlib
