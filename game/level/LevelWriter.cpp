// LevelWriter.cpp: the level-file writer and the board root's replacement (ApplyLevel).
#include "game/level/LevelRecords.h"
#include "game/level/LevelSerializer.h"

#include "framework/base/MathUtils.h"
#include "framework/base/ReportSink.h"
#include "framework/device/AppInfo.h"
#include "game/board/BoardComponents.h"
#include "game/board/DragableWithRuler.h"
#include "game/board/Track.h"

#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <stdexcept>

namespace Solvane {

namespace {

// Writes live pieces out as level text, and swaps the board under the root for one read from text.
// Saving goes SerializeCurrentLevel, PrepareUIDs, Serialize: the last is const and takes uids from
// goToUid_, so that map must be filled first. Loading goes through ApplyLevel, which empties the
// root, builds with Deserialize and empties the root again on failure. The uid maps serve both
// directions, so a save replaces those left by a read.
void ClearChildren(engine::SceneObject& root) {
    std::vector<engine::SceneObject*> children = root.Children();
    // Last child first; at once, so the next board never shares a frame with the old one.
    for (auto it = children.rbegin(); it != children.rend(); ++it) engine::DestroyImmediate(*it);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Writer
// ---------------------------------------------------------------------------------------------

std::string LevelSerializer::GetItemCode(const engine::SceneObject& piece) {
    const DragableWithRuler* d = piece.GetComponentInChildren<DragableWithRuler>(true);
    // The exception passes through Serialize uncaught, so one piece without a code stops the whole
    // save and no partial text comes out.
    if (!d || d->item_code.empty()) throw std::invalid_argument("the item code of the scene object is empty: " + piece.Name());
    return d->item_code;
}

float LevelSerializer::GetZRotation(const engine::SceneObject& piece) {
    return Zantic::Zanlib::MathUtils::Clamp0360(piece.GetTransform().EulerAngles().z);
}

void LevelSerializer::PrepareUIDs(const std::vector<engine::SceneObject*>& pieces) {
    goToUid_.clear();
    uidToGo_.clear();
    for (engine::SceneObject* piece : pieces) {
        // Two pieces named "orb" both map to "orb" here, while uidToGo_ keeps the later one, so
        // the two maps can differ in size.
        goToUid_[piece] = piece->Name();
        uidToGo_[piece->Name()] = piece;
    }
}

std::string LevelSerializer::GetUID(const engine::SceneObject* piece) const {
    auto it = goToUid_.find(piece);
    if (it != goToUid_.end()) return it->second;
    std::string all;
    for (const auto& [p, uid] : goToUid_) all += (all.empty() ? "" : ",") + uid;
    throw std::out_of_range("GO '" + (piece ? piece->Name() : std::string("null")) + "' not found in dict: " + all);
}

engine::SceneObject* LevelSerializer::GetByUID(const std::string& uid) const {
    auto it = uidToGo_.find(uid);
    if (it != uidToGo_.end()) return it->second;
    std::string all;
    for (const auto& [u, p] : uidToGo_) all += (all.empty() ? "" : ",") + u;
    throw std::out_of_range("uid '" + uid + "' not found in dict: " + all);
}

std::string LevelSerializer::Serialize(const std::vector<engine::SceneObject*>& pieces, const engine::Json& record) const {
    InfraSerializedLevel level;
    level.system_name = Zantic::Zanlib::AppInfo::system_name;
    level.level_data.screen_width = ScreenWidth;
    level.level_data.screen_height = ScreenHeight;
    for (engine::SceneObject* piece : pieces) {
        LevelItem item;
        item.id = GetItemCode(*piece);
        item.z_rotation = GetZRotation(*piece);
        std::optional<ColorID> colour = GetColorID(*piece);
        item.uid = GetUID(piece);
        const engine::Transform& t = piece->GetTransform();
        item.world_x = t.Position().x;
        item.world_y = t.Position().y;
        item.color_id = colour ? std::optional<int>(static_cast<int>(*colour)) : std::nullopt;
        // Scale is local while position and rotation are world values, so a scaled board root is
        // not folded into the number written.
        item.scale_x = t.LocalScale().x;
        item.scale_y = t.LocalScale().y;
        level.level_data.items.push_back(std::move(item));
    }
    level.level_data.record = record;
    return EnvelopeToJson(level).dump();
}

std::string LevelSerializer::SerializeCurrentLevel(const std::vector<engine::SceneObject*>& pieces, const engine::Json& record) {
    // Copies a spawner made (they carry its mover) are not written: the spawner makes them
    // anew when the board plays.
    std::vector<engine::SceneObject*> placed;
    for (engine::SceneObject* piece : pieces)
        if (!piece->GetComponent<AutoMover>()) placed.push_back(piece);
    // Must precede Serialize, whose GetUID throws for a piece missing from the map. Passing the
    // filtered list also stops a spawner's copy from taking over the uid of a placed piece with
    // the same name.
    PrepareUIDs(placed);
    return Serialize(placed, record);
}

// ---------------------------------------------------------------------------------------------
// ApplyLevel
// ---------------------------------------------------------------------------------------------

std::optional<std::vector<engine::SceneObject*>> LevelSerializer::ApplyLevel(std::string_view jsonContent, bool fromCdn,
                                                                            bool takeRecordingData) {
    try {
        // Thrown inside the try so that a null root takes the same path as a bad file: reported,
        // then none returned.
        if (!root_) throw std::logic_error("no board root to build the level under");
        // Runs before the text is parsed, so a refused file leaves an empty board, not the
        // previous one.
        ClearChildren(*root_);
        std::vector<engine::SceneObject*> pieces = Deserialize(jsonContent, root_, fromCdn, takeRecordingData);
        // The recording comes with the board from outside: a bad one refuses the whole file.
        if (takeRecordingData) (void)RecordingFromJson(record_);
        // A level without items gives an empty vector, which is not the same as none. In the
        // server form an unknown item code does not throw, so the list may be shorter than the
        // file's; LastErrors tells.
        return pieces;
    } catch (const std::exception& e) {
        Zantic::Zanlib::ReportSink::Exception("shared_levels.deserialize_err", e);
        // The recording check can throw after the pieces are built, so they are removed here. The
        // root is tested again because its absence may be what was thrown.
        if (root_) ClearChildren(*root_);
        return std::nullopt;
    }
}

} // namespace Solvane
