/*
 * Reads level files and builds their pieces in the scene. Text is parsed through a size, depth and
 * syntax check into a document, which is turned into a LevelData with each field checked, before
 * any piece is made. LevelSerializer then finds a template for each item code, instantiates it,
 * applies the item's pose and colour, and links portals once all the pieces exist. Parse faults
 * throw LevelFileError at once, while faults in building are gathered in errors_ and judged after
 * the last item. The catalogue of templates is filled on first need and shared by later loads.
 */
#include "game/level/LevelSerializer.h"

#include "engine/platform/NativeAlert.h"
#include "framework/base/ReportSink.h"

#include "game/board/BoardComponents.h"
#include "game/board/Colors.h"
#include "game/board/LightAffectors.h"

#include "engine/core/Log.h"
#include "engine/core/SceneLoader.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <limits>

namespace Solvane {

using engine::Json;

// ---------------------------------------------------------------------------------------------
// Parsing and checks
// ---------------------------------------------------------------------------------------------

namespace {

[[noreturn]] void Fail(const std::string& what) { throw LevelFileError(what); }

std::string Where(size_t index, const std::string& field) { return fmt::format("item {}: field '{}'", index, field); }

// `required` does not make a missing field an error: it makes absent or null read as 0, where an
// optional field gives none. With it set the result always holds a value, which the callers rely
// on when they dereference it. A wrong type, a non-finite number or one beyond the limit fails in
// both cases.
std::optional<float> ReadFloat(const Json& obj, const char* key, const std::string& where, bool required) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
        if (required) return 0.0f;
        return std::nullopt;
    }
    if (!it->is_number()) Fail(where + " is not a number");
    double v = it->get<double>();
    if (!std::isfinite(v)) Fail(where + " is not a finite number");
    if (std::fabs(v) > kMaxLevelCoordinate) Fail(where + fmt::format(" is out of range ({})", v));
    return static_cast<float>(v);
}

std::string ReadString(const Json& obj, const char* key, const std::string& where) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return {};
    if (!it->is_string()) Fail(where + " is not a text");
    std::string s = it->get<std::string>();
    if (s.size() > 256) Fail(where + " is too long");
    return s;
}

// An integer field within [lo, hi], or none when absent or null. A JSON integer beyond the
// field's range is refused as written; it never wraps to another value (2^64 - 1 is not -1).
std::optional<int64_t> ReadInteger(const Json& obj, const char* key, const std::string& where, int64_t lo, int64_t hi,
                                   const std::string& outOfRange) {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return std::nullopt;
    if (!it->is_number_integer()) Fail(where + " is not an integer");
    // The parser stores non-negative integers as unsigned, so 7 comes this way and -2 takes the
    // signed path below. Only `hi` is compared here, so `lo` must not be above zero and `hi` must
    // not be negative.
    if (it->is_number_unsigned()) {
        const uint64_t u = it->get<uint64_t>();
        // The message is itself a format string with one {} for the value, so the text around it
        // must not contain other braces.
        if (u > static_cast<uint64_t>(hi)) Fail(fmt::format(fmt::runtime(outOfRange), u));
        return static_cast<int64_t>(u);
    }
    const int64_t v = it->get<int64_t>();
    if (v < lo || v > hi) Fail(fmt::format(fmt::runtime(outOfRange), v));
    return v;
}

LevelItem ReadItem(const Json& j, size_t index) {
    if (!j.is_object()) Fail(fmt::format("item {} is not an object", index));
    LevelItem item;
    item.id = ReadString(j, "id", Where(index, "id"));
    item.uid = ReadString(j, "uid", Where(index, "uid"));
    item.world_x = *ReadFloat(j, "world_x", Where(index, "world_x"), true);
    item.world_y = *ReadFloat(j, "world_y", Where(index, "world_y"), true);
    item.z_rotation = *ReadFloat(j, "z_rotation", Where(index, "z_rotation"), true);
    item.scale_x = ReadFloat(j, "scale_x", Where(index, "scale_x"), false);
    item.scale_y = ReadFloat(j, "scale_y", Where(index, "scale_y"), false);
    const std::string colourWhere = Where(index, "color_id");
    // The range is tested on the 64-bit value, before the cast to int could change it. An absent
    // or null colour leaves color_id empty, and the piece then keeps the colour it was built with.
    if (auto id = ReadInteger(j, "color_id", colourWhere, kMinColorId, kMaxColorId,
                              colourWhere + ": colour id {} is outside -2..7")) {
        if (!IsValidColorId(static_cast<int>(*id))) Fail(colourWhere + fmt::format(": colour id {} is outside -2..7", *id));
        item.color_id = static_cast<int>(*id);
    }
    return item;
}

// A missing size reads as 0, and negative values within the range of int are accepted.
int ReadScreenSize(const Json& ld, const char* key) {
    constexpr int64_t kMax = std::numeric_limits<int>::max(), kMin = std::numeric_limits<int>::min();
    const std::string where = fmt::format("field '{}'", key);
    return static_cast<int>(ReadInteger(ld, key, where, kMin, kMax, where + ": {} is outside the range of a whole number").value_or(0));
}

// The board of an envelope; its recording is moved out of the document, never copied.
LevelData ReadEnvelope(Json& envelope) {
    LevelData data;
    auto ld = envelope.find("level_data");
    // An envelope without level data is an empty board, not an error: no items, and no recording
    // taken over.
    if (ld == envelope.end() || ld->is_null()) return data;
    if (!ld->is_object()) Fail("'level_data' is not an object");
    data.screen_width = ReadScreenSize(*ld, "screen_width");
    data.screen_height = ReadScreenSize(*ld, "screen_height");
    auto items = ld->find("items");
    if (items != ld->end() && !items->is_null()) {
        if (!items->is_array()) Fail("'items' is not a list");
        // Checked before the reserve and before any item is read, so an oversized list costs no
        // further work.
        if (items->size() > kMaxLevelItems) Fail(fmt::format("the level file has {} items (at most {})", items->size(), kMaxLevelItems));
        data.items.reserve(items->size());
        for (size_t i = 0; i < items->size(); ++i) data.items.push_back(ReadItem((*items)[i], i));
    }
    auto rec = ld->find("record");
    if (rec != ld->end()) {
        // Only the outer type is checked here. The moves stay JSON until RecordingFromJson reads
        // them.
        if (!rec->is_null() && !rec->is_array()) Fail("'record' is not a list");
        data.record = std::move(*rec);
    }
    return data;
}

// The document of a level text, through the outside-text entry (size, depth, syntax).
Json ParseDocument(std::string_view json) {
    auto doc = engine::JsonInput::ParseOrdered(json, engine::JsonKind::LevelFile);
    // Turns the parser's error result into the exception that the rest of the reading uses.
    if (!doc) Fail(doc.Error().message);
    Json out = std::move(doc).Value();
    if (!out.is_object()) Fail("the level file is not a JSON object");
    return out;
}

// Takes the document by mutable reference because ReadEnvelope moves the recording out of it; the
// document must not be read for its record afterwards.
LevelData ReadForm(Json& doc, bool serverForm) {
    if (!serverForm) return ReadEnvelope(doc);
    auto it = doc.find("content");
    if (it == doc.end() || !it->is_object()) Fail("the level file has no 'content' object");
    return ReadEnvelope(*it);
}

} // namespace

// Parses the whole text only to answer this, and says false for text that does not parse.
// ParseAnyLevelFile finds the form and reads the board in a single parse.
bool IsServerForm(std::string_view json) {
    auto doc = engine::JsonInput::ParseOrdered(json, engine::JsonKind::LevelFile);
    return doc && doc->is_object() && doc->contains("content");
}

LevelData ParseLevelFile(std::string_view json, bool serverForm) {
    Json doc = ParseDocument(json);
    return ReadForm(doc, serverForm);
}

LevelFileData ParseAnyLevelFile(std::string_view json) {
    Json doc = ParseDocument(json);
    LevelFileData out;
    // The mere presence of the key decides. A file with "content": null therefore counts as the
    // server form and fails in ReadForm; it is not retried as a bare envelope.
    out.serverForm = doc.contains("content");
    out.data = ReadForm(doc, out.serverForm);
    return out;
}

LevelFileData ReadLevelFile(const std::filesystem::path& file) {
    std::error_code ec;
    // Tested first because opening a folder as a stream succeeds on some platforms. An error here
    // is passed over, since the size query below sets `ec` anew and reports it.
    if (std::filesystem::is_directory(file, ec)) Fail("cannot read the file: it is a folder");
    const uintmax_t size = std::filesystem::file_size(file, ec);
    if (ec) Fail("cannot read the file: " + ec.message());
    // The size is known before the buffer is made, so an oversized file is never loaded.
    if (size > kMaxLevelFileBytes)
        Fail(fmt::format("the level file is larger than {} bytes ({} bytes)", kMaxLevelFileBytes, size));
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail("cannot read the file");
    // At most one byte past the limit, so a file that grows meanwhile is still refused.
    std::string text(static_cast<size_t>(size) + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    // Asking for one byte more than the size normally runs into the end of the file: 100 bytes
    // fill 100 of 101 places, and the text is cut to the count read. That also sets the stream's
    // fail state, so the check below asks for bad() only.
    text.resize(static_cast<size_t>(in.gcount()));
    if (in.bad()) Fail("cannot read the file");
    return ParseAnyLevelFile(text);
}

// ---------------------------------------------------------------------------------------------
// Catalogue
// ---------------------------------------------------------------------------------------------

LevelSerializer::LevelSerializer(std::filesystem::path templatesFolder) : folder_(std::move(templatesFolder)) {}

// Maps each template's file name without its extension to its path, so "lamp.json" is found under
// "lamp".
void LevelSerializer::PopulateItems() {
    // The map is created even if the folder turns out to be unreadable, so InstantiateFromItemID
    // does not scan again for each item. Calling this again rebuilds the catalogue.
    items_.emplace();
    std::error_code ec;
    // On failure to open the folder the iterator starts at its end, so the loop is skipped and the
    // warning below tells why.
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        if (entry.path().extension() != ".json") continue;
        (*items_)[entry.path().stem().string()] = entry.path();
    }
    if (ec) engine::Log::Warning("piece templates folder '" + folder_.string() + "' cannot be read: " + ec.message());
}

// Finds nothing until PopulateItems has run; being const, it does not fill the catalogue itself.
std::optional<std::filesystem::path> LevelSerializer::TemplateOf(std::string_view itemCode) const {
    if (!items_) return std::nullopt;
    auto it = items_->find(std::string(itemCode));
    if (it == items_->end()) return std::nullopt;
    return it->second;
}

// Gives the template's code without a colour suffix, or an empty text for a piece that this object
// did not build.
std::string LevelSerializer::ItemCodeOf(const engine::SceneObject* piece) const {
    auto it = codeOf_.find(piece);
    return it == codeOf_.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------------------------------------
// Reader
// ---------------------------------------------------------------------------------------------

engine::SceneObject* LevelSerializer::InstantiateFromItemID(const std::string& itemCode, engine::SceneObject* parent) {
    if (!items_) PopulateItems();
    std::string code = itemCode;
    std::optional<std::filesystem::path> file = TemplateOf(code);
    std::optional<ColorID> colour;
    // The full code is tried first, so a template whose own name has a dot wins. Otherwise the
    // text after the last dot is taken as a colour: "lamp.Red" looks up "lamp" and offers "Red" to
    // TryParse. If that gives no colour, the piece is built with its template's own.
    if (!file) {
        size_t dot = itemCode.rfind('.');
        if (dot != std::string::npos) {
            std::string stem = itemCode.substr(0, dot);
            if ((file = TemplateOf(stem))) {
                code = stem;
                colour = Colors::TryParse(std::string_view(itemCode).substr(dot + 1));
                if (colour && !IsValidColorId(*colour)) {
                    // Recorded, not thrown, so that Deserialize can go on with the other items.
                    // Nothing has been instantiated yet, so there is nothing to undo.
                    errors_.push_back(fmt::format("colour id {} in item code '{}' is outside -2..7",
                                                  static_cast<int>(*colour), itemCode));
                    return nullptr;
                }
            }
        }
    }
    if (!file) {
        errors_.push_back("No PlaygroundItem found with code: " + itemCode);
        Zantic::Zanlib::ReportSink::Warn("InstantiateFromItemID",
                                         {{"err", "No PlaygroundItem found with code: " + itemCode}});
        return nullptr;
    }
    engine::SceneObject& piece = engine::SceneLoader::InstantiateTemplate(*file, parent);
    // Stores the code without the colour suffix, so PairPortals still sees the "_a" or "_b" ending
    // on a coloured portal.
    codeOf_[&piece] = code;
    if (colour) ApplyColorChange(*colour, piece);
    return &piece;
}

// Sets only what the file holds and keeps the template's other values: the x and y angles and the
// z of scale and position. Rotation and scale are local to the parent, while the position is in
// world space.
void LevelSerializer::FixSceneObjectTransform(engine::SceneObject& piece, const LevelItem& item) {
    engine::Transform& t = piece.GetTransform();
    engine::Vec3 e = t.LocalEulerAngles();
    t.SetLocalEulerAngles({e.x, e.y, item.z_rotation});
    // Both factors are needed; with only one given the template's scale stays.
    if (item.scale_x && item.scale_y) t.SetLocalScale({*item.scale_x, *item.scale_y, t.LocalScale().z});
    t.SetPosition({item.world_x, item.world_y, t.Position().z});
    // Runs after InstantiateFromItemID, so the item's colour id replaces a colour taken from its
    // code.
    if (item.color_id) ApplyColorChange(static_cast<ColorID>(*item.color_id), piece);
}

std::vector<engine::SceneObject*> LevelSerializer::Deserialize(std::string_view jsonStr, engine::SceneObject* parent,
                                                               bool fromCdn, bool takeRecordingData) {
    return Deserialize(ParseLevelFile(jsonStr, fromCdn), parent, fromCdn, takeRecordingData);
}

// Takes the data by value so that the recording can be moved out at the end.
std::vector<engine::SceneObject*> LevelSerializer::Deserialize(LevelData data, engine::SceneObject* parent, bool fromCdn,
                                                               bool takeRecordingData) {
    errors_.clear();
    // A load that does not take the recording leaves the uid maps and record_ of the previous one
    // as they are.
    if (takeRecordingData) {
        goToUid_.clear();
        uidToGo_.clear();
    }
    std::vector<engine::SceneObject*> pieces;
    for (const LevelItem& item : data.items) {
        engine::SceneObject* piece = InstantiateFromItemID(item.id, parent);
        if (!piece) continue;
        // A uid of one or two bytes is ignored: "ab" neither names the piece nor enters the maps,
        // "abc" does both. If two items share a uid, uidToGo_ keeps the later piece.
        if (item.uid.size() > 2) {
            piece->SetName(item.uid);
            if (takeRecordingData) {
                goToUid_[piece] = item.uid;
                uidToGo_[item.uid] = piece;
            }
        }
        FixSceneObjectTransform(*piece, item);
        pieces.push_back(piece);
    }
    if (!errors_.empty()) {
        if (!fromCdn) {
            // A local file is all or nothing, so the pieces already built are destroyed before the
            // exception leaves.
            for (engine::SceneObject* p : pieces) engine::DestroyImmediate(p);
            throw LevelFileError("had errors deserializing the level: " + errors_.front());
        }
        // Server boards keep what could be built; the player is told, the caller does not wait.
        engine::Log::Warning("level file: " + errors_.front());
        engine::NativeAlert::Show("Error", "Had an error loading the level");
    }
    // Done after the loop because either portal of a pair may come first in the file.
    PairPortals(pieces);
    if (takeRecordingData) record_ = std::move(data.record);
    return pieces;
}

// Links each "_a" portal with the first unused "_b" portal of the same stem, in file order. With
// two "portal_a" and two "portal_b", the first goes with the first and the second with the second.
// A portal without a partner keeps its Other unchanged.
void LevelSerializer::PairPortals(const std::vector<engine::SceneObject*>& pieces) {
    std::vector<std::pair<Portal*, std::string>> portals;
    for (engine::SceneObject* p : pieces)
        if (Portal* portal = p->GetComponentInChildren<Portal>(true)) portals.emplace_back(portal, ItemCodeOf(p));
    std::vector<bool> used(portals.size(), false);
    for (size_t i = 0; i < portals.size(); ++i) {
        const std::string& code = portals[i].second;
        // The length is tested first, because size() - 2 would wrap to a huge position for a
        // shorter code and make compare throw.
        if (code.size() < 2 || code.compare(code.size() - 2, 2, "_a") != 0) continue;
        std::string partnerCode = code.substr(0, code.size() - 2) + "_b";
        for (size_t j = 0; j < portals.size(); ++j) {
            if (used[j] || j == i || portals[j].second != partnerCode) continue;
            portals[i].first->Other = portals[j].first;
            portals[j].first->Other = portals[i].first;
            // Both are marked so that a later "_a" portal cannot take a partner that is already
            // linked.
            used[i] = used[j] = true;
            break;
        }
    }
}

} // namespace Solvane
