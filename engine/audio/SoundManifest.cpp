// SoundManifest.cpp: reading the sound table. Bad entries are reported and skipped, so one
// broken line never silences the whole game.
#include "engine/audio/SoundManifest.h"

#include <cmath>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

namespace engine {

namespace fs = std::filesystem;

namespace {

// The clip file for a manifest name, or empty when the name would leave the folder.
fs::path Inside(const fs::path& root, const std::string& file) {
    // The check is on the path's text, part by part: "music/a.wav" gives root/music/a.wav, while
    // "a/../b.wav" is refused even though it would land inside.
    const fs::path rel(file);
    if (file.empty() || rel.is_absolute()) return {};
    for (const auto& part : rel)
        if (part == "..") return {};
    return root / rel;
}

// A null return leaves its reason in out.errors, and both callers still keep the entry. A missing
// "file" reads as an empty string, which Inside refuses, so it is reported like a path outside the
// folder.
std::shared_ptr<const AudioClip> Clip(const fs::path& root, const nlohmann::json& item, SoundManifest& out) {
    const std::string file = item.value("file", std::string());
    const fs::path path = Inside(root, file);
    if (path.empty()) {
        out.errors.push_back("sound file outside the sound folder: \"" + file + "\"");
        return nullptr;
    }
    ClipResult r = LoadWav(path.string());
    if (!r.clip) out.errors.push_back(r.error);
    return r.clip;
}

} // namespace

// With duplicate names the earliest entry wins. The pointer goes into the sounds vector, so it
// lasts only while this manifest lives and the vector is unchanged.
const SoundEntry* SoundManifest::Find(const std::string& name) const {
    for (const SoundEntry& s : sounds)
        if (s.name == name) return &s;
    return nullptr;
}

SoundManifest LoadSoundManifest(const std::string& folder) {
    SoundManifest out;
    const fs::path root(folder);
    std::ifstream in(root / "sounds.json");
    if (!in) {
        out.errors.push_back("no sounds.json in " + folder);
        return out;
    }
    // With exceptions off, broken JSON comes back as a discarded value; the object test below
    // matters too, since value() throws on other types.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        out.errors.push_back("sounds.json is not a JSON object");
        return out;
    }
    try {
        for (const auto& g : doc.value("mixerGroups", nlohmann::json::array()))
            if (g.is_string()) out.mixerGroups.push_back(g.get<std::string>());
        for (const auto& item : doc.value("sounds", nlohmann::json::array())) {
            if (!item.is_object() || !item.contains("name") || !item["name"].is_string()) {
                out.errors.push_back("sound entry without a name");
                continue;
            }
            SoundEntry e;
            e.name = item["name"].get<std::string>();
            e.volume = item.value("volume", 1.0f);
            e.loop = item.value("loop", false);
            // Checked before the clip is loaded, so a refused entry costs no file read. A volume
            // of 0 passes, and so does one above 1.
            if (!std::isfinite(e.volume) || e.volume < 0) {
                out.errors.push_back("sound " + e.name + ": bad volume");
                continue;
            }
            e.clip = Clip(root, item, out);
            out.sounds.push_back(std::move(e));
        }
        for (const auto& item : doc.value("music", nlohmann::json::array())) {
            // value() needs an object; other entries are passed over without an error.
            if (!item.is_object()) continue;
            MusicEntry m;
            m.category = item.value("category", std::string());
            m.clip = Clip(root, item, out);
            out.music.push_back(std::move(m));
        }
    } catch (const nlohmann::json::exception& e) {
        out.errors.push_back(std::string("sounds.json: ") + e.what());  // a field of the wrong type
    }
    return out;
}

} // namespace engine
