// LevelRecords.h: the records of a level file beyond the board itself, and their JSON forms.
//
//   InfraSerializedLevel         the envelope {"system_name", "level_data"} (uploads, recordings)
//   InfraSerializedLevelWrapper  the server form {"content": <envelope>} (level files, downloads)
//   RecordItem                   one recorded move of a piece, inside `level_data.record`
//   InfraUploadResponse          the board upload endpoint's reply {"content_id"}
//
// Written compact, members in the order below, absent values as JSON null, floats as the
// shortest text that reads back to the same float. Recordings come from outside (shared boards,
// shipped recordings), so reading one checks it: a wrong type, a pose that is not three finite
// numbers, a raw sample that is not four, or more than the limits below fail with LevelFileError.
#pragma once

#include "game/level/LevelSerializer.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace Solvane {

// One recorded move: a piece taken in hand at `start`, released `duration` seconds later.
struct RecordItem {
    std::string uid;                          // the piece's uid in the file
    float start = 0;                          // seconds from the recording's start
    float duration = 0;                       // seconds the move lasted
    std::string type;                         // "move" (position) or "rotate" (Euler degrees)
    std::array<float, 3> from{};              // pose when taken
    std::array<float, 3> to{};                // pose when released
    std::optional<std::string> ease;          // playback curve name; none: the default
    std::vector<std::array<float, 4>> raw;    // per-frame samples [t, x, y, z]; empty when off
    bool hasRaw = true;                       // the file carried `raw` (a recorder always writes it)
};

// A recording: the moves in recording order.
using Recording = std::vector<RecordItem>;

// The level file as written.
struct InfraSerializedLevel {
    std::string system_name;  // the writer's app (not checked on reading)
    LevelData level_data;     // the board; its `record` holds the recording as JSON
};

// The server form.
struct InfraSerializedLevelWrapper {
    InfraSerializedLevel content;
};

// The upload endpoint's reply.
struct InfraUploadResponse {
    std::string content_id;   // the id the board is stored under
};

// Most recorded moves, and most raw samples of one move, a recording may hold.
inline constexpr size_t kMaxRecordItems = 10000;
inline constexpr size_t kMaxRawSamples = 100000;

// ---- JSON forms ----
engine::Json LevelItemToJson(const LevelItem& item);
engine::Json LevelDataToJson(const LevelData& data);
engine::Json EnvelopeToJson(const InfraSerializedLevel& level);
engine::Json WrapperToJson(const InfraSerializedLevelWrapper& level);
engine::Json RecordItemToJson(const RecordItem& item);
// Null for none.
engine::Json RecordingToJson(const std::optional<Recording>& recording);
// None for JSON null (or absent); throws LevelFileError for anything that is not a valid list.
std::optional<Recording> RecordingFromJson(const engine::Json& record);
// Reads the upload reply; throws LevelFileError when it is not {"content_id": text}.
InfraUploadResponse UploadResponseFromJson(const engine::Json& reply);

} // namespace Solvane
