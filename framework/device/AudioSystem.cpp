/*
 * Plays named sounds on mixer players and runs a single looping music track. Creation makes the
 * two mixer groups, then one player per sound entry. A play by name checks the switch, finds the
 * entry, draws clip, volume and pitch, and sets them on that entry's one player, which repeated
 * plays share. The music track is held as an index into its table, remembered by clip name in the
 * framework state, and follows that state's switch through a subscription.
 */
#include "framework/device/AudioSystem.h"

#include "framework/base/ContractMarkers.h"
#include "framework/base/DebugX.h"
#include "framework/base/ReportSink.h"
#include "framework/state/InfraState.h"

#include "engine/audio/AudioDevice.h"
#include "engine/audio/SoundManifest.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

namespace Zantic::Zanlib {

// ---------------------------------------------------------------------------------------------
// Sound entries
// ---------------------------------------------------------------------------------------------

void SoundConfig::Play() {
    // An entry has no player until BuildPlayers has run, so a call before that does nothing.
    if (!source) return;
    source->SetClip(clip);
    source->SetVolume(1);
    source->Play();
}

namespace {

// Uniform in [-spread/2, spread/2]; no draw for a zero spread keeps the sequence short.
float Spread(float spread, std::mt19937& rng) {
    if (!(spread != 0)) return 0;
    // The distribution needs its lower bound not above its upper one, hence fabs for a negative
    // spread. A spread of 0.2 draws from -0.1 to 0.1.
    std::uniform_real_distribution<float> d(-std::fabs(spread) / 2, std::fabs(spread) / 2);
    return d(rng);
}

// Both ends are included and hi must not be below lo, so callers rule out an empty table before
// passing size - 1.
int UniformInt(int lo, int hi, std::mt19937& rng) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

// Step index within the table: a non-negative remainder, so negative steps stay inside.
int StepIndex(int step) { return ((step % 8) + 8) % 8; }

} // namespace

int AudioSystem::FullTonesToSemiTones(int tone) {
    if (tone == 0) return 0;
    // The sign is mirrored, not wrapped: -3 reads entry 3 and gives -5, while StepIndex turns a
    // step of -3 into index 5, which is 8 semitones.
    int semis = fulltones[static_cast<size_t>(std::abs(tone % 8))];
    return tone < 0 ? -semis : semis;
}

SoundPlayout AudioSystem::Draw(const SoundConfig& s, float volume, std::optional<int> full_tone, std::mt19937& rng) {
    SoundPlayout out;
    out.clip = s.clip;
    // Draws happen in a fixed order: clip, volume, then tone or pitch. Reordering them changes
    // what a seeded generator yields.
    if (!s.clip && !s.clips.empty()) out.clip = s.clips[static_cast<size_t>(UniformInt(0, int(s.clips.size()) - 1, rng))];
    out.volume = s.volume * volume * (1 + Spread(s.volumeVariance, rng));

    int semitones = FullTonesToSemiTones(s.fulltones_offset);
    if (full_tone || s.PitchRandomFullTones) {
        // A step given by the caller wins over the random one, and either rules out the semitone
        // branch. Out-of-range steps are logged but still play: 9 wraps to index 1 and adds 2
        // semitones.
        int step = full_tone ? *full_tone : UniformInt(0, 7, rng);
        if (step >= 8 || step < 0) DebugX::Log(fmt::format("full_tone exceeds legals values: {}", step));
        semitones += fulltones[static_cast<size_t>(StepIndex(step))];
    } else if (s.PitchRandomSemiTones) {
        semitones += UniformInt(0, 11, rng);
    }
    out.semitones = semitones;
    // Step 7 with no offset gives 12 semitones, about twice the base pitch. A total of 0 takes the
    // other branch even when a step was asked for, so pitchVariance applies there.
    if (semitones != 0) {
        out.pitch = s.pitch * std::pow(semitone_base, static_cast<float>(semitones));
    } else {
        out.pitch = s.pitch;
        if (s.pitchVariance > 0) out.pitch *= 1 + Spread(s.pitchVariance, rng);
    }
    return out;
}

SoundPlayout AudioSystem::Play(SoundConfig& s, float volume, std::optional<int> full_tone, std::mt19937& rng) {
    ZAN_MAIN_THREAD_ONLY;
    SoundPlayout out = Draw(s, volume, full_tone, rng);
    if (!s.source) return out;
    // Only a clip drawn from the alternatives has to be set here; an entry's own clip was put on
    // the player by BuildPlayers.
    if (!s.clip && !s.clips.empty()) s.source->SetClip(out.clip);
    s.source->SetVolume(out.volume);
    s.source->SetPitch(out.pitch);
    s.source->Play();
    return out;
}

// ---------------------------------------------------------------------------------------------
// Creation
// ---------------------------------------------------------------------------------------------

void AudioSystem::SingletonAwake() {
    ZAN_MAIN_THREAD_ONLY;
    // The groups must exist first, because BuildPlayers returns at once without the sounds group.
    soundsGroup_ = mixer_.CreateGroup("Sounds");
    musicGroup_ = mixer_.CreateGroup("Music");
    BuildPlayers();
    if (InfraState* st = InfraState::Instance)
        musicSub_ = st->MusicEnabled.OnChange.Subscribe([this](bool was, bool now) { OnMusicSwitch(was, now); });
}

void AudioSystem::OnDestroy() {
    // The handler captures this object, so it must be detached before the object goes. An id of 0
    // means nothing was subscribed.
    if (InfraState* st = InfraState::Instance; st && musicSub_) st->MusicEnabled.OnChange.Unsubscribe(musicSub_);
    musicSub_ = 0;
    device_.reset();  // stops pulling from the mixer before it goes
}

void AudioSystem::BuildPlayers() {
    if (!soundsGroup_) return;  // before creation: the creation step builds them
    for (SoundConfig& s : sounds) {
        // Stopped before it is replaced, since afterwards the entry no longer refers to it and
        // Stop could not reach it.
        if (s.source) s.source->Stop();
        s.source = mixer_.CreateSource(soundsGroup_);
        s.source->SetClip(s.clip);
        s.source->SetLoop(s.loop);
        s.source->SetVolume(s.volume);
    }
    // The music player is made once and survives rebuilds; only its volume is applied again.
    if (!musicSource_) {
        musicSource_ = mixer_.CreateSource(musicGroup_);
        musicSource_->SetLoop(true);
    }
    musicSource_->SetVolume(music_volume);
}

void AudioSystem::SetSounds(const engine::SoundManifest& manifest) {
    ZAN_MAIN_THREAD_ONLY;
    sounds.clear();
    for (const engine::SoundEntry& e : manifest.sounds) {
        SoundConfig s;
        s.name = e.name;
        s.clip = e.clip;
        s.volume = e.volume;
        s.loop = e.loop;
        sounds.push_back(std::move(s));
    }
    music.clear();
    for (const engine::MusicEntry& m : manifest.music) music.push_back({m.category, m.clip});
    // The index belonged to the old table. ChosenMusic returns null until AutoPlayMusic picks
    // again.
    mc_.reset();
    BuildPlayers();
}

bool AudioSystem::OpenDevice() {
    if (device_) return true;
    engine::AudioDeviceResult r = engine::AudioDevice::Open(mixer_);
    if (!r.device) {
        DebugX::LogWarning("Audio: no output: " + r.error);
        return false;
    }
    device_ = std::move(r.device);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Sounds
// ---------------------------------------------------------------------------------------------

bool AudioSystem::SoundsEnabled() const { return InfraState::Instance ? InfraState::Instance->AudioEnabled.Value() : true; }

bool AudioSystem::MusicEnabled() const { return InfraState::Instance ? InfraState::Instance->MusicEnabled.Value() : true; }

void AudioSystem::Play(const std::string& sound, std::optional<int> full_tone, float volume) {
    ZAN_MAIN_THREAD_ONLY;
    if (!SoundsEnabled()) return;
    // The pointer from GetSound aims into the sounds vector, so it is used at once and not kept
    // across a table change.
    if (SoundConfig* s = GetSound(sound)) Play(*s, volume, full_tone, rng_);
}

SoundConfig* AudioSystem::GetSound(const std::string& name) {
    for (SoundConfig& s : sounds)
        if (s.name == name) return &s;
    DebugX::LogWarning("Sound: " + name + " not found!");
    return nullptr;
}

void AudioSystem::Stop(const std::string& sound) {
    ZAN_MAIN_THREAD_ONLY;
    // Stops the first entry of that name, the same one GetSound finds, but stays silent when there
    // is none.
    for (SoundConfig& s : sounds)
        if (s.name == sound) {
            if (s.source) s.source->Stop();
            return;
        }
}

void AudioSystem::StopAllSounds() {
    ZAN_MAIN_THREAD_ONLY;
    for (SoundConfig& s : sounds)
        if (s.source) s.source->Stop();
}

// ---------------------------------------------------------------------------------------------
// Music
// ---------------------------------------------------------------------------------------------

MusicConfig* AudioSystem::TryGetMusic(const std::string& name) {
    for (MusicConfig& m : music)
        if (m.clip && m.clip->name == name) return &m;
    DebugX::LogWarning("Music: " + name + " not found!");
    return nullptr;
}

void AudioSystem::AutoPlayMusic() {
    ZAN_MAIN_THREAD_ONLY;
    mc_.reset();
    InfraState* st = InfraState::Instance;
    std::string stored = st ? st->MusicName.Value().value_or("") : std::string();
    if (!stored.empty()) {
        if (MusicConfig* m = TryGetMusic(stored)) {
            mc_ = static_cast<size_t>(m - music.data());
        } else {
            // The stored name matches no track in the table, so it is forgotten and a random pick
            // below takes its place.
            if (st) st->MusicName.SetValue(std::nullopt);
            stored.clear();
        }
    }
    if (stored.empty()) {
        if (music.empty()) {
            DebugX::LogWarning("no music files");
            return;
        }
        size_t pick = static_cast<size_t>(UniformInt(0, int(music.size()) - 1, rng_));
        // A track without a clip has no name to store, so the run is left with no chosen track and
        // no event is sent.
        if (!music[pick].clip) return;
        mc_ = pick;
        if (st) st->MusicName.SetValue(music[pick].clip->name);
    }
    // Sent after the index and the stored name are set, because the event reads both.
    SendMusicBeacon("special.music_ready");
    PlayMusic(ChosenMusic());
}

void AudioSystem::PlayMusic(const MusicConfig* track) {
    ZAN_MAIN_THREAD_ONLY;
    if (!track || !musicSource_) return;
    // The clip is set even while music is off, so that OnMusicSwitch has something to start later.
    musicSource_->SetClip(track->clip);
    if (MusicEnabled()) musicSource_->Play();
}

void AudioSystem::OnMusicSwitch(bool was, bool now) {
    ZAN_MAIN_THREAD_ONLY;
    // Each direction is reported once per object: off, on, off, on sends two events.
    if (was && !now && !musicDisabledBeaconSent_) {
        SendMusicBeacon("special.music_set");
        musicDisabledBeaconSent_ = true;
    } else if (!was && now && !musicEnabledBeaconSent_) {
        SendMusicBeacon("special.music_set");
        musicEnabledBeaconSent_ = true;
    }
    if (!musicSource_) return;
    if (now) {
        // A paused player resumes where it stopped; a never-started one starts.
        if (musicSource_->Clip() && !musicSource_->IsPlaying()) {
            if (musicSource_->Time() > 0) musicSource_->UnPause();
            else musicSource_->Play();
        }
    } else {
        // Pausing keeps the position, which the branch above checks to choose between resuming and
        // starting.
        musicSource_->Pause();
    }
}

void AudioSystem::SendMusicBeacon(const std::string& key) {
    ReportSink::Data data = ReportSink::Data::object();
    data["defval"] = music_on_default;
    data["is_on"] = MusicEnabled();
    data["name"] = InfraState::Instance ? InfraState::Instance->MusicName.Value().value_or("") : std::string();
    const MusicConfig* m = ChosenMusic();
    // With no chosen track the genre is sent as an explicit null, so the key is still present.
    data["genre"] = m ? ReportSink::Data(m->category) : ReportSink::Data(nullptr);
    ReportSink::Info(key, std::move(data));
}

} // namespace Zantic::Zanlib
