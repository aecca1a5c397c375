#include "game/flow/GameProgram.h"

#include "game/flow/Keyboard.h"
#include "game/flow/StandInScreens.h"
#include "game/flow/Z.h"
#include "game/input/BoardInput.h"

#include "framework/analytics/BeaconSender.h"
#include "framework/boot/ZBase.h"
#include "framework/device/AudioSystem.h"
#include "framework/state/PrefsSaver.h"

#include "engine/audio/SoundManifest.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/platform/HttpClient.h"
#include "engine/platform/SaveGameStore.h"

namespace Solvane {

namespace {
// Frames the quit may take (its flush is bounded, so this is only a last guard).
constexpr int kQuitFrameLimit = 60 * 30;
} // namespace

GameProgram::GameProgram(GameProgramOptions options) {
    Z::Register();
    engine::EngineConfig config;
    config.fixedDelta = options.fixedDelta;
    engine_ = std::make_unique<engine::Engine>(config);  // runs Z::EssentialInit
    InstallBoardInput(*engine_);  // fingers are taken at the start of every frame
    Z::BuildFirstScene(engine_->GetWorld());
    // Before the first frame, so the start-up finds the privacy notice it awaits.
    if (options.windowUI) options.windowUI();
    if (StandInScreens* screens = Screens()) screens->autoplay = options.autoplay;
    // The sounds the game plays by name; kept across scene loads as the game's systems are.
    auto& audio = engine::SceneObject::Create("AudioSystem").AddComponent<Zantic::Zanlib::AudioSystem>();
    audio.SetSounds(engine::LoadSoundManifest(engine::AssetsFolder::Path("sounds").string()));
    if (options.openAudioDevice) {
        (void)audio.OpenDevice();  // without a device the game runs silent (logged)
        audio.AutoPlayMusic();     // the install's track, chosen once and kept
    }
    saver_ = std::make_unique<Zantic::Zanlib::PrefsSaver>();
}

GameProgram::~GameProgram() {
    if (!quitDone_ && saver_) saver_->OnApplicationQuit();
}

StandInScreens* GameProgram::Screens() const { return engine::FindObjectOfType<StandInScreens>(true); }

void GameProgram::Step() {
    engine_->Step();
    saver_->Tick(engine::Time::RealtimeSinceStartup());
    // Poses stored by a closed level's pieces reach the disk in the frame they were stored.
    if (engine::SaveGameStore::Main().Dirty()) (void)engine::SaveGameStore::Main().Flush();  // a failed write is logged; values stay
    Keyboard::EndFrame();
}

bool GameProgram::HasQuit() const { return engine_->HasQuit(); }

void GameProgram::Quit(const std::string& source, const std::function<void()>& pace) {
    if (quitDone_) return;
    if (!engine_->HasQuit()) Zantic::Zanlib::ZBase::Quit(source);
    for (int i = 0; i < kQuitFrameLimit && !engine_->HasQuit(); ++i) {
        Step();
        if (pace) pace();
    }
    if (!engine_->HasQuit()) engine_->Quit();
    // Records raised after the quit's flush (the engine's own close among them) wait for the next run.
    (void)Zantic::Zanlib::BeaconSender::KeepUnsentForNextRun();
    // Requests still in flight end here, with the code awaiting them, while what it uses is alive.
    engine::ShutdownHttpClient();
    saver_->OnApplicationQuit();
    (void)engine::SaveGameStore::Main().Flush();  // a failed write is logged
    quitDone_ = true;
}

} // namespace Solvane
