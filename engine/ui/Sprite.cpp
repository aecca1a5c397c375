/*
 * Sprites are held in one process-wide table and read from PNG files the first time their name is
 * asked for. Find tries the held sprites, then the built-in white pixel, then the disk, and
 * remembers a name that fails so the disk is not tried again for it. Borders come from a JSON file
 * read when the first sprite file loads. Find returns pointers into the table, which stay valid
 * until Add replaces that name or Clear drops everything.
 */
#include "engine/ui/Sprite.h"

#include "engine/core/Log.h"
#include "engine/platform/AssetsFolder.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <map>
#include <memory>
#include <optional>

namespace engine::ui {

namespace {

struct Library {
    std::map<std::string, std::unique_ptr<Sprite>, std::less<>> sprites;  // loaded or added
    std::map<std::string, bool, std::less<>> missing;                    // names looked up in vain
    std::optional<std::filesystem::path> folder;                         // set by SetFolder
    std::optional<nlohmann::json> meta;                                  // sprites.json, once read
    // Raised by Add and Clear; a sprite loaded from disk leaves it unchanged.
    uint64_t generation = 1;
};

Library& Lib() {
    static Library lib;
    return lib;
}

Sprite White() {
    Sprite s;
    s.name = "white";
    s.pixels = engine::Image(1, 1, {255, 255, 255, 255});
    return s;
}

const nlohmann::json& Meta() {
    Library& lib = Lib();
    if (lib.meta) return *lib.meta;
    // Stored before the read, so a missing or unparsable file counts as read and is not opened
    // again until SetFolder or Clear resets it.
    lib.meta = nlohmann::json::object();
    const std::filesystem::path file = SpriteLibrary::Folder() / "sprites.json";
    std::ifstream in(file);
    if (!in) return *lib.meta;
    try {
        nlohmann::json j = nlohmann::json::parse(in);
        if (j.is_object()) lib.meta = std::move(j);
        else engine::Log::Warning("sprites.json is not an object: " + file.string());
    } catch (const std::exception& e) {
        engine::Log::Warning("sprites.json does not parse (" + file.string() + "): " + e.what());
    }
    return *lib.meta;
}

SpriteBorder BorderOf(std::string_view name) {
    SpriteBorder b;
    const nlohmann::json& meta = Meta();
    auto it = meta.find(std::string(name));
    if (it == meta.end() || !it->is_object()) return b;
    auto border = it->find("border");
    if (border == it->end() || !border->is_array() || border->size() != 4) return b;
    // A side that is not an integer becomes 0 and the rest are clamped: [8, 8.5, 5000, -3] gives
    // 8, 0, 4096, 0.
    auto side = [&](size_t i) {
        const auto& v = (*border)[i];
        return v.is_number_integer() ? std::clamp(v.get<int>(), 0, 4096) : 0;
    };
    return {side(0), side(1), side(2), side(3)};
}

} // namespace

bool SpriteLibrary::IsValidName(std::string_view name) {
    if (name.empty() || name.size() > 128 || name.find("..") != std::string_view::npos) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.')) return false;
    return true;
}

const Sprite* SpriteLibrary::Find(std::string_view name) {
    Library& lib = Lib();
    if (auto it = lib.sprites.find(name); it != lib.sprites.end()) return it->second.get();
    // Reached only while no "white" is held, so one given to Add wins. Add stores it under this
    // name, so the second Find ends at the lookup above.
    if (name == "white") {
        Add(White());
        return Find(name);
    }
    // An invalid name is turned away without a warning and is not recorded as missing.
    if (!IsValidName(name) || lib.missing.count(name)) return nullptr;
    auto sprite = std::make_unique<Sprite>();
    sprite->name = std::string(name);
    const std::filesystem::path file = Folder() / (std::string(name) + ".png");
    engine::ImageFileResult r = engine::LoadPng(file.string(), sprite->pixels);
    if (!r.ok) {
        engine::Log::Warning("UI sprite '" + std::string(name) + "' not found: " + r.error);
        lib.missing.emplace(std::string(name), true);
        return nullptr;
    }
    sprite->border = BorderOf(name);
    const Sprite* out = sprite.get();
    lib.sprites.emplace(std::string(name), std::move(sprite));
    return out;
}

void SpriteLibrary::Add(Sprite sprite) {
    Library& lib = Lib();
    // Copied first, because the sprite and its name are moved from below.
    std::string name = sprite.name;
    lib.missing.erase(name);
    lib.sprites[name] = std::make_unique<Sprite>(std::move(sprite));
    ++lib.generation;
}

void SpriteLibrary::SetFolder(std::filesystem::path folder) {
    Library& lib = Lib();
    // Sprites already held stay; only failed names and borders are looked up afresh.
    lib.folder = std::move(folder);
    lib.meta.reset();
    lib.missing.clear();
}

std::filesystem::path SpriteLibrary::Folder() {
    Library& lib = Lib();
    return lib.folder ? *lib.folder : engine::AssetsFolder::Path("ui/sprites");
}

uint64_t SpriteLibrary::Generation() { return Lib().generation; }

void SpriteLibrary::Clear() {
    Library& lib = Lib();
    lib.sprites.clear();
    lib.missing.clear();
    lib.folder.reset();
    lib.meta.reset();
    ++lib.generation;
}

} // namespace engine::ui
