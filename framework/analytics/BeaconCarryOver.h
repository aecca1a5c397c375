// BeaconCarryOver.h: telemetry records a run could not send, kept in the data folder for the next.
//
// At quit, what the quit's bounded flush could not send is written here with the common block it
// was to be sent with; the next run sends those records first, each group with its own block (the
// run, version and country it was recorded under), and rewrites the file as they leave. So a
// record is never lost to a quit, a crash after the quit or a server that was down: it is at
// worst sent twice (when a run dies between a post and the rewrite), and keeps its record number.
//
// The file is the object "beacon_queue" (StorageUtils), {"groups":[{"common":{..},"beacons":[..]}]},
// read through the outside-JSON entry as a stored value: a damaged or oversized file is reported
// and removed, never fatal. At most kMaxBytes of records are kept, oldest first.
#pragma once

#include "framework/analytics/BeaconRecords.h"

#include <cstddef>
#include <memory>
#include <vector>

namespace Zantic::Zanlib {

// A record waiting in the file, with the common block it goes with.
struct CarriedRecord {
    std::shared_ptr<BeaconIndividuals> record;    // the record as it was queued
    std::shared_ptr<const BeaconCommons> commons; // its run's common block; shared by a group
};

// What a save kept.
struct CarrySaveResult {
    bool ok = false;     // the file was written (or removed when nothing is kept)
    size_t kept = 0;     // records in the file
    size_t dropped = 0;  // records left out for the size limit (the newest)
};

class BeaconCarryOver {
public:
    static constexpr const char* kObjectName = "beacon_queue";  // the file's object name
    static constexpr size_t kMaxBytes = 960 * 1024;              // records' JSON kept at most

    // The kept records, oldest first; none without a file or a data folder. A file that cannot
    // be read is reported and removed.
    static std::vector<CarriedRecord> Load();
    // Makes the file hold exactly `records` (removed when empty); failures are reported.
    static CarrySaveResult Save(const std::vector<CarriedRecord>& records);
};

} // namespace Zantic::Zanlib
