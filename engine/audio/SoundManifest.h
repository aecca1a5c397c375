// SoundManifest.h: the shipped sound table (sounds.json beside the clips): each named sound
// with its clip, base volume and loop flag, the music tracks with their genre, and the mixer
// group names. The audio system builds its players from it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

struct SoundEntry {
    std::string name;                        // what callers play it by
    std::shared_ptr<const AudioClip> clip;   // null when its file failed to load
    float volume = 1;                        // base volume
    bool loop = false;                       // the player loops
};

struct MusicEntry {
    std::string category;                    // the track's genre
    std::shared_ptr<const AudioClip> clip;   // named after its file; null when it failed
};

struct SoundManifest {
    std::vector<std::string> mixerGroups;
    std::vector<SoundEntry> sounds;
    std::vector<MusicEntry> music;
    std::vector<std::string> errors;         // every problem met; the rest still loads

    // The first sound of that name, or null.
    const SoundEntry* Find(const std::string& name) const;
};

// Reads `folder`/sounds.json and the clips it names. File names must stay inside `folder`.
SoundManifest LoadSoundManifest(const std::string& folder);

} // namespace engine
