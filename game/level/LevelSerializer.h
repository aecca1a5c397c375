// LevelSerializer.h: the reader of level files: one JSON text holding a board's pieces.
//
// A level file is the envelope {"system_name", "level_data": {"screen_width", "screen_height",
// "items": [...], "record"}} or the server form {"content": <envelope>}. Each item names a piece
// by item code (`id`), optionally followed by '.' and a colour word or number ("mirror.3",
// "orb.white"), with its uid, world position, z rotation, optional scale and `color_id`.
// Unknown fields are ignored, missing ones keep their empty values.
//
// Outside data is checked before it reaches a piece: a text larger than kMaxLevelFileBytes or
// nested deeper than the level-file limit (engine/core/JsonInput.h), a text that is not JSON, a
// wrong field type, a non-finite or absurd number, an integer outside its field's range, too many
// items or a colour id outside -2..7 fails the read with `LevelFileError` naming the problem.
// A text is parsed once: the form is told from the parsed document, and the pieces are built
// from the checked LevelData. An unknown item code is an item error: a plain
// envelope then fails as a whole ("had errors deserializing the level"); the server form keeps
// the pieces that were built and lists the errors (`LastErrors`).
//
// The catalogue maps each item code to a piece template: `<templates>/<item_code>.json`.
// Portals pair by code: each "<stem>_a" links with the first unused "<stem>_b", in file order;
// a portal left without a partner stays unlinked (the tracer treats it as a wall).
//
// The writer (LevelWriter.cpp) turns pieces back into a level file: each piece's item code (its
// DragableWithRuler), name as uid, world x and y, world z rotation in [0, 360), local scale and
// colour (GetColorID). Read under an unrotated board root, a written board reads back to the
// same poses, scales, colours and portal pairs. `ApplyLevel` is the loader's entry: it replaces
// the board under the board root and reports a file that cannot be used instead of throwing.
#pragma once

#include "engine/core/FieldCodec.h"
#include "engine/core/JsonInput.h"

#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace engine {
class SceneObject;
}

namespace Solvane {

// A level file that cannot be used; the message names the problem.
class LevelFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One piece of a board.
struct LevelItem {
    std::string id;                  // item code, maybe with a colour suffix
    std::string uid;                 // the piece's name at writing
    float world_x = 0, world_y = 0;  // world position
    float z_rotation = 0;            // degrees about z
    std::optional<float> scale_x;    // local scale x (used only with scale_y)
    std::optional<float> scale_y;    // local scale y
    std::optional<int> color_id;     // light colour (-2..7), none for colourless pieces
};

// A board.
struct LevelData {
    int screen_width = 0;            // writer's screen (not used on reading)
    int screen_height = 0;
    std::vector<LevelItem> items;    // pieces in writing order
    engine::Json record;             // recording, null when none
};

// A level file parsed in the form its top level shows.
struct LevelFileData {
    LevelData data;           // the checked board
    bool serverForm = false;  // the text was {"content": envelope}
};

// Most items a level file may hold.
inline constexpr size_t kMaxLevelItems = 10000;
// Largest magnitude accepted for a position or scale.
inline constexpr float kMaxLevelCoordinate = 1.0e6f;
// Largest level file or board, in bytes.
inline constexpr size_t kMaxLevelFileBytes = engine::JsonInput::LimitsOf(engine::JsonKind::LevelFile).maxBytes;

// Parses and checks a level file; `serverForm` expects {"content": envelope}. Throws LevelFileError.
LevelData ParseLevelFile(std::string_view json, bool serverForm);
// Parses and checks a level file of either form (the server form when the top level holds
// "content"), in one parse. Throws LevelFileError.
LevelFileData ParseAnyLevelFile(std::string_view json);
// Reads and parses a level file on disk; a file over kMaxLevelFileBytes is refused before it is
// read. Throws LevelFileError (also for a file that cannot be read).
LevelFileData ReadLevelFile(const std::filesystem::path& file);
// True when the text's top level holds "content" (the server form); false for a text that is
// refused.
bool IsServerForm(std::string_view json);

class LevelSerializer {
public:
    // A reader whose catalogue lies in `templatesFolder`.
    explicit LevelSerializer(std::filesystem::path templatesFolder);

    // Builds the item-code catalogue from the templates folder.
    void PopulateItems();
    // The template file of an item code, or none.
    std::optional<std::filesystem::path> TemplateOf(std::string_view itemCode) const;

    // Builds the file's pieces under `parent` and pairs the portals. Throws LevelFileError for a
    // bad file, and for item errors unless `fromCdn`. With takeRecordingData the uid maps are
    // rebuilt from this board and `Record()` takes the file's recording.
    std::vector<engine::SceneObject*> Deserialize(std::string_view jsonStr, engine::SceneObject* parent, bool fromCdn,
                                                  bool takeRecordingData);
    // The same from a board already parsed and checked (its recording is moved out).
    std::vector<engine::SceneObject*> Deserialize(LevelData data, engine::SceneObject* parent, bool fromCdn,
                                                  bool takeRecordingData);
    // A piece of the code (colour suffix applied) under `parent`, or null (the error is noted
    // in LastErrors).
    engine::SceneObject* InstantiateFromItemID(const std::string& itemCode, engine::SceneObject* parent);
    // Applies an item's rotation, scale, position and colour to a built piece.
    static void FixSceneObjectTransform(engine::SceneObject& piece, const LevelItem& item);

    // The catalogue item code a built piece was made from ("" for unknown pieces).
    std::string ItemCodeOf(const engine::SceneObject* piece) const;
    // The uid of a piece and the piece of a uid, from the last read with recording data.
    const std::map<const engine::SceneObject*, std::string>& GoToUid() const { return goToUid_; }
    const std::map<std::string, engine::SceneObject*>& UidToGo() const { return uidToGo_; }
    // ---- Writer and board root (LevelWriter.cpp) ----
    // The board root ApplyLevel builds under (null: none; ApplyLevel then refuses).
    void SetDeserializationRoot(engine::SceneObject* root) { root_ = root; }
    engine::SceneObject* DeserializationRoot() const { return root_; }
    // Destroys the root's children, then builds the file under it. On any failure reports
    // "shared_levels.deserialize_err", destroys the root's children again and returns none.
    std::optional<std::vector<engine::SceneObject*>> ApplyLevel(std::string_view jsonContent, bool fromCdn,
                                                               bool takeRecordingData);
    // The level file of the current board: PrepareUIDs, then Serialize, leaving out the copies a
    // spawner made. `record` is the recording's JSON form (null: none). Throws for a piece
    // without item code or known colour.
    std::string SerializeCurrentLevel(const std::vector<engine::SceneObject*>& pieces, const engine::Json& record);
    // The plain envelope of the pieces, compact. Pieces need a uid (PrepareUIDs or a read).
    std::string Serialize(const std::vector<engine::SceneObject*>& pieces, const engine::Json& record) const;
    // Both uid maps rebuilt from the pieces' names (a later piece of a name takes the name).
    void PrepareUIDs(const std::vector<engine::SceneObject*>& pieces);
    // The first DragableWithRuler's item code; throws std::invalid_argument when there is none.
    static std::string GetItemCode(const engine::SceneObject& piece);
    // The world rotation's angle about z, in degrees within [0, 360).
    static float GetZRotation(const engine::SceneObject& piece);
    // A piece's uid; throws std::out_of_range "GO '<piece>' not found in dict: ..." when unknown.
    std::string GetUID(const engine::SceneObject* piece) const;
    // The piece of a uid; throws std::out_of_range "uid '<uid>' not found in dict: ..." when unknown.
    engine::SceneObject* GetByUID(const std::string& uid) const;
    // The writer's screen in pixels (written, not read).
    int ScreenWidth = 540;
    int ScreenHeight = 960;

    // Errors of the last Deserialize.
    const std::vector<std::string>& LastErrors() const { return errors_; }
    // The recording of the last read with recording data (null when none).
    const engine::Json& Record() const { return record_; }

private:
    void PairPortals(const std::vector<engine::SceneObject*>& pieces);

    std::filesystem::path folder_;                             // templates
    std::optional<std::map<std::string, std::filesystem::path>> items_;  // item code -> template
    std::map<const engine::SceneObject*, std::string> codeOf_;  // built piece -> catalogue code
    std::map<const engine::SceneObject*, std::string> goToUid_;
    std::map<std::string, engine::SceneObject*> uidToGo_;
    std::vector<std::string> errors_;
    engine::Json record_;
    engine::SceneObject* root_ = nullptr;  // board root of ApplyLevel
};

} // namespace Solvane
