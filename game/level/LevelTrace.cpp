#include "game/level/LevelTrace.h"
#include "engine/platform/AssetsFolder.h"

#include "game/board/BoardComponents.h"
#include "game/board/Collider2D.h"
#include "game/board/LightCollector.h"
#include "game/board/LightSource.h"
#include "game/level/LevelSerializer.h"

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

#include <cstdlib>
#include <map>

namespace Solvane {

using engine::Json;

std::filesystem::path DefaultTemplatesFolder() {
    return engine::AssetsFolder::Path("templates");
}

namespace {

Json Point(engine::Vec3 p) { return Json::array({engine::FloatToJson(p.x), engine::FloatToJson(p.y)}); }

// The uid of the piece that holds `obj` ("" when it is no piece of the board).
std::string UidOf(const engine::SceneObject* obj, const std::map<const engine::SceneObject*, std::string>& uids) {
    for (; obj; obj = obj->Parent()) {
        auto it = uids.find(obj);
        if (it != uids.end()) return it->second;
    }
    return {};
}

} // namespace

Json TraceLevel(std::string_view levelJson, int frames, const std::filesystem::path& templatesFolder) {
    return TraceLevel(ParseAnyLevelFile(levelJson), frames, templatesFolder);  // a bad file fails before any engine
}

Json TraceLevel(LevelFileData file, int frames, const std::filesystem::path& templatesFolder) {
    RegisterBoardComponents();
    // The uids as written, by item, before the board takes the data.
    std::vector<std::string> itemUids;
    itemUids.reserve(file.data.items.size());
    for (const LevelItem& item : file.data.items) itemUids.push_back(item.uid);

    engine::EngineConfig config;
    config.clock = std::make_shared<engine::ManualClock>();
    config.fixedDelta = 1.0 / 60.0;
    engine::Engine engine(config);
    ResetLightState();

    LevelSerializer serializer(templatesFolder);
    engine::SceneObject& root = engine::SceneObject::Create("Board");
    std::vector<engine::SceneObject*> pieces =
        serializer.Deserialize(std::move(file.data), &root, file.serverForm, true);
    if (!serializer.LastErrors().empty()) throw LevelFileError(serializer.LastErrors().front());

    // Every item built a piece (an item error threw above), so pieces and items pair in order.
    std::map<const engine::SceneObject*, std::string> uids;
    for (size_t i = 0; i < itemUids.size() && i < pieces.size(); ++i) uids[pieces[i]] = itemUids[i];

    // Pieces may remove themselves while the frames run (a popped balloon, a rocket that took off).
    std::vector<engine::Ref<engine::SceneObject>> live(pieces.begin(), pieces.end());
    engine.RunFrames(frames < 1 ? 1 : frames);

    Json out = Json::object();
    Json segments = Json::array();
    for (const LineObj& line : Lines2::Lines()) {
        Json s = Json::object();
        s["source"] = line.source ? UidOf(&line.source->Owner(), uids) : std::string();
        s["from"] = Point(line.from);
        s["to"] = Point(line.to);
        s["intensity"] = engine::FloatToJson(line.intensity);
        s["color_id"] = line.colorId;
        s["in_air"] = line.InAir;
        s["conduit"] = line.Conduit.Text();
        segments.push_back(std::move(s));
    }
    Json collectors = Json::array();
    for (const engine::Ref<engine::SceneObject>& ref : live) {
        engine::SceneObject* piece = ref.Get();
        if (!piece) continue;
        for (LightCollector* lc : piece->GetComponentsInChildren<LightCollector>(true)) {
            if (lc->Manual) continue;
            Json c = Json::object();
            c["uid"] = uids[piece];
            c["color_id"] = static_cast<int>(lc->ColorId());
            c["state"] = std::string(LightCollectorStateName(lc->State));
            c["energy"] = engine::FloatToJson(lc->CumulativeEnergy);
            collectors.push_back(std::move(c));
        }
    }
    out["segments"] = std::move(segments);
    out["collectors"] = std::move(collectors);
    ResetLightState();
    return out;
}

} // namespace Solvane
