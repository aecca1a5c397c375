// LevelTrace.h: a headless run of one level file: build its pieces, step frames at 60 per
// second, and report the beam segments and every collector's state.
//
// The report is one JSON object:
//   {"segments":[{"source":uid,"from":[x,y],"to":[x,y],"intensity":f,"color_id":c,
//                 "in_air":b,"conduit":s}, ...],
//    "collectors":[{"uid":s,"color_id":c,"state":"Empty|Increasing|Complete|Decreasing",
//                   "energy":f}, ...]}
// Segments are in trace order (of the last traced frame); collectors are the non-manual ones
// (orbs and other lit pieces, not glass) in piece order; uids are as in the file.
#pragma once

#include "engine/core/FieldCodec.h"
#include "game/level/LevelSerializer.h"

#include <filesystem>
#include <string_view>

namespace Solvane {

// The piece templates folder inside the assets root (engine/platform/AssetsFolder.h).
std::filesystem::path DefaultTemplatesFolder();

// Runs the level (the envelope or the server form) for `frames` frames (at least 1) and returns
// the report. Throws LevelFileError (or engine::SceneError for a broken template) for a bad
// file, an unknown item code included.
engine::Json TraceLevel(std::string_view levelJson, int frames, const std::filesystem::path& templatesFolder);
// The same for a level file already parsed and checked (ReadLevelFile, ParseAnyLevelFile).
engine::Json TraceLevel(LevelFileData file, int frames, const std::filesystem::path& templatesFolder);

} // namespace Solvane
