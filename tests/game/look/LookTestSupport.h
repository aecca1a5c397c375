// LookTestSupport.h: a board for the look and piece tests: the tracer's fixture plus an audio
// system whose every shipped sound name has a short clip, a haptic system on a manual clock,
// and the game view of an interactive, started level.
#pragma once

#include "game/board/Config.h"
#include "game/board/GameView.h"
#include "game/look/LookComponents.h"
#include "game/look/Orb.h"
#include "tests/game/level/TraceFixture.h"

#include "framework/device/AudioSystem.h"
#include "framework/device/HapticSystem.h"

#include "engine/audio/AudioClip.h"
#include "engine/platform/Haptics.h"

namespace Solvane::test {

class LookFixture : public TraceFixture {
protected:
    void SetUp() override {
        TraceFixture::SetUp();
        RegisterLookComponents();
        GameView::Reset();
        GameView::SetPlayingLevel();
        engine::Haptics::Reset();
        Orb::OrbFull.Clear();
        Zantic::Zanlib::HapticSystem::Now = [this] { return hapticNow_; };
        Zantic::Zanlib::HapticSystem::PlatformName = [] { return std::string("android"); };
        engine::SceneObject& sys = engine::SceneObject::Create("Systems");
        audio_ = &sys.AddComponent<Zantic::Zanlib::AudioSystem>();
        for (const char* name : {"orb_complete", "orb_hum", "star_on", "powered_ls_on", "powered_ls_off", "rocket_start",
                                 "firework_start", "lightbulb_on", "lightbulb_off", "candle_lit", "candle_off",
                                 "switch_on", "switch_off", "door_opening", "door_closing", "baloon_pop", "bomb_hot",
                                 "disco"}) {
            Zantic::Zanlib::SoundConfig s;
            s.name = name;
            s.clip = engine::MakeClip(name, 8000, 1, std::vector<float>(8000, 0.1f)).clip;
            s.loop = std::string(name) == "orb_hum" || std::string(name) == "bomb_hot" || std::string(name) == "disco";
            if (std::string(name) == "disco") s.volume = 0.7f;
            audio_->sounds.push_back(s);
        }
        audio_->BuildPlayers();
        audio_->Random().seed(1);
        sys.AddComponent<Zantic::Zanlib::HapticSystem>();
    }
    void TearDown() override {
        Orb::OrbFull.Clear();
        Zantic::Zanlib::HapticSystem::Now = nullptr;
        Zantic::Zanlib::HapticSystem::PlatformName = nullptr;
        TraceFixture::TearDown();
        GameView::Reset();
        engine::Haptics::Reset();
    }
    // The named sound's player is playing.
    bool Playing(const std::string& name) {
        for (auto& s : audio_->sounds)
            if (s.name == name) return s.source && s.source->IsPlaying();
        return false;
    }
    // Names of the sounds playing now.
    std::vector<std::string> PlayingSounds() {
        std::vector<std::string> out;
        for (auto& s : audio_->sounds)
            if (s.name != "orb_hum" && s.source && s.source->IsPlaying()) out.push_back(s.name);
        return out;
    }
    void StopSounds() { audio_->StopAllSounds(); }

    Zantic::Zanlib::AudioSystem* audio_ = nullptr;
    double hapticNow_ = 100;
};

} // namespace Solvane::test
