// AudioSystem.h: the app's short sounds by name and its one background music track.
//
// Each sound entry (`SoundConfig`) gets its own player at creation, routed to the sounds group.
// A play draws the volume and the pitch from the entry: volume × (1 + r) with r uniform in
// ±volumeVariance/2; a tone step (the call's `full_tone`, or a random step of `fulltones` with
// `PitchRandomFullTones`) or else a random 0..11 semitones (`PitchRandomSemiTones`), added to
// the entry's own `fulltones_offset`; pitch = pitch × semitone_base^n, or, with no semitones,
// pitch × (1 + r) with r uniform in ±pitchVariance/2. Tone steps reduce modulo 8 with a
// non-negative remainder, so a negative step never indexes outside the table.
//
// The switches are the framework state's (`InfraState.AudioEnabled`, `MusicEnabled`,
// `MusicName`); without a state object sounds and music count as on. The music track is chosen
// once per install (`AutoPlayMusic`) and kept in `MusicName`. Random draws use the system's own
// generator (`Random()`), which tests seed. Main thread only.
#pragma once

#include "framework/base/Singleton.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Event.h"

#include <array>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace engine {
struct SoundManifest;
}

namespace Zantic::Zanlib {

// One named sound.
struct SoundConfig {
    std::string name;                                          // what callers play it by
    std::shared_ptr<const engine::AudioClip> clip;             // the clip; none: one of `clips` per play
    std::vector<std::shared_ptr<const engine::AudioClip>> clips;  // alternatives without `clip`
    float volume = 1;                                          // base volume
    float volumeVariance = 0;                                  // relative spread of the volume
    float pitch = 1;                                           // base pitch
    float pitchVariance = 0;                                   // relative spread of the pitch (no tone step)
    int fulltones_offset = 0;                                  // fixed tone step of the sound
    bool PitchRandomSemiTones = false;                         // add 0..11 random semitones per play
    bool PitchRandomFullTones = false;                         // add a random tone-table step per play
    bool loop = false;                                         // the player loops
    std::shared_ptr<engine::AudioSource> source;               // made at creation

    // Plays the entry's own clip with volume 1 and no tone.
    void Play();
};

// One music track; identified by its clip's name.
struct MusicConfig {
    std::string category;                          // genre
    std::shared_ptr<const engine::AudioClip> clip;  // the track
};

// What one play set on the player.
struct SoundPlayout {
    float volume = 0;  // player volume
    float pitch = 1;   // player pitch
    int semitones = 0; // tone offset used
    std::shared_ptr<const engine::AudioClip> clip;  // the clip played
};

class AudioSystem : public SingletonDontDestroy<AudioSystem> {
public:
    // Pitch ratio of one semitone.
    static constexpr float semitone_base = 1.059463f;
    // Semitones of each tone step.
    static constexpr std::array<int, 8> fulltones{0, 2, 3, 5, 7, 8, 10, 12};

    // --- Set-up (before or after creation; `SetSounds` rebuilds the players) ---
    std::vector<SoundConfig> sounds;               // the sounds
    std::vector<MusicConfig> music;                // the music tracks
    float music_volume = 1;                        // configuration: music player volume
    bool music_on_default = true;                  // configuration: reported with music events

    // --- Reads ---
    bool SoundsEnabled() const;
    bool MusicEnabled() const;
    engine::AudioMixer& Mixer() { return mixer_; }
    engine::MixerGroup* SoundsMixerGroup() const { return soundsGroup_; }
    engine::MixerGroup* MusicMixerGroup() const { return musicGroup_; }
    engine::AudioSource* MusicSource() const { return musicSource_.get(); }
    // The track chosen in this run, or null.
    const MusicConfig* ChosenMusic() const { return mc_ && *mc_ < music.size() ? &music[*mc_] : nullptr; }
    // The generator of every random draw.
    std::mt19937& Random() { return rng_; }

    // --- Operations ---
    // Replaces the sound and music tables with the shipped manifest's and rebuilds the players.
    void SetSounds(const engine::SoundManifest& manifest);
    // Makes one player per sound entry (the creation step; again after the tables change).
    void BuildPlayers();
    // Opens the audio output (dummy when none); false with the reason logged when it fails.
    [[nodiscard]] bool OpenDevice();
    // Plays a sound by name when sounds are on; an unknown name warns and plays nothing.
    void Play(const std::string& sound, std::optional<int> full_tone = std::nullopt, float volume = 1);
    // Plays one entry with a generator; returns what was set on its player.
    static SoundPlayout Play(SoundConfig& s, float volume, std::optional<int> full_tone, std::mt19937& rng);
    // The volume, pitch and clip a play would set, without touching the player.
    static SoundPlayout Draw(const SoundConfig& s, float volume, std::optional<int> full_tone, std::mt19937& rng);
    // The first entry of that name; none with the warning "Sound: <name> not found!".
    SoundConfig* GetSound(const std::string& name);
    // Stops that sound's player.
    void Stop(const std::string& sound);
    // Stops every sound's player; the music plays on.
    void StopAllSounds();
    // Chooses the run's track (stored name, else a random one) and plays it.
    void AutoPlayMusic();
    // The first track whose clip has that name; none with the warning "Music: <name> not found!".
    MusicConfig* TryGetMusic(const std::string& name);
    // Puts the track on the music player and plays it when music is on.
    void PlayMusic(const MusicConfig* track);
    // Semitones of a tone step: fulltones[|tone| mod 8] with the step's sign.
    static int FullTonesToSemiTones(int tone);

protected:
    void SingletonAwake() override;
    void OnDestroy() override;

private:
    void OnMusicSwitch(bool was, bool now);
    void SendMusicBeacon(const std::string& key);

    engine::AudioMixer mixer_;                               // mixes every player
    std::unique_ptr<engine::AudioDevice> device_;            // output, when opened
    engine::MixerGroup* soundsGroup_ = nullptr;              // "Sounds"
    engine::MixerGroup* musicGroup_ = nullptr;               // "Music"
    std::shared_ptr<engine::AudioSource> musicSource_;       // the music player
    std::optional<size_t> mc_;                               // index of this run's track
    bool musicDisabledBeaconSent_ = false;                   // "special.music_set" for off sent
    bool musicEnabledBeaconSent_ = false;                    // ... for on sent
    engine::EventId musicSub_ = 0;                           // InfraState.MusicEnabled handler
    std::mt19937 rng_{std::random_device{}()};               // random draws
};

} // namespace Zantic::Zanlib
