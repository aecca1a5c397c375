// InfraState.h: the framework's own persisted state, the root state's sub-state `Infra`.
// Exactly one per run (Instance). Members are declared in the order they are registered.
// The audio, music and haptics defaults come from InfraStateDefaults (see below), the one seam
// through which the remote configuration will supply them.
#pragma once

#include "framework/state/DictStateProperty.h"
#include "framework/state/StateBase.h"

#include <functional>

namespace Zantic::Zanlib {

// Initial values that come from configuration. Until the configuration is loaded these
// answer true; the configuration loader replaces them with readers of its settings.
struct InfraStateDefaults {
    static std::function<bool()> AudioOnDefault;    // configuration audio_on_default
    static std::function<bool()> MusicOnDefault;    // configuration music_on_default
    static std::function<bool()> HapticOnDefault2;  // configuration haptic_on_default2
};

class InfraState : public StateBase {
public:
    // The one object of the run, or null.
    static InfraState* Instance;

    // Builds the properties and becomes Instance; a second one throws InvalidOperationError.
    explicit InfraState(StateBase* parent = nullptr);
    ~InfraState() override;

    StringStateProperty CountryCode{this, "country_code"};
    IntStateProperty RecordsSent{this, "records_sent", {}, PersistTiming::OnQuit, {}, "records_sent"};
    IntStateProperty TransmitsSent{this, "transmits_sent", {}, PersistTiming::OnQuit, {}, "transmits_sent"};
    IntStateProperty SessionsSeen{this, "sessions_seen", {}, PersistTiming::OnQuit, {}, "last_session_num"};
    IntStateProperty RunsSeen{this, "runs_seen", {}, PersistTiming::OnQuit, {}, "runs_seen"};
    LongStateProperty FirstRunUnixTimeMs{this, "first_run_unix_time_ms", {}, PersistTiming::OnQuit, {}, "first_run_unix_time_ms"};
    StringStateProperty EarliestVersion{this, "earliest_version"};
    IntStateProperty PlayNum{this, "play_num", {}, PersistTiming::OnQuit, {}, "play_num"};
    LongStateProperty GameMs{this, "game_ms"};
    LongStateProperty GameScreenMs{this, "game_screen_ms"};
    StringStateProperty LevelMapMab{this, "level_map_mab"};
    IntStateProperty ActiveLevelNumFlat{this, "last_active_level", [] { return 0; }};
    IntStateProperty ActiveLevelSetNum{this, "last_active_level_set_num", [] { return 0; }};
    IntStateProperty ActiveLevelSetLevelNum{this, "last_active_level_set_level_num", [] { return 0; }};
    IntStateProperty MaxPlayedLevelNum{this, "max_played_level"};
    BoolStateProperty ForceDev{this, "force_dev"};
    BoolStateProperty UnlockAllLevels{this, "unlock_all_levels"};
    BoolStateProperty DisableAds{this, "disable_ads"};
    BoolStateProperty DisableSound{this, "disable_sound"};
    BoolStateProperty UserIsAdBlocker{this, "user_ad_blocker"};
    StringStateProperty AdsDisabledForNoConnectivity{this, "ads_disabled_no_connectivity",
                                                     [] { return std::optional<std::string>("unknown"); }};
    IntStateProperty ForceQualityLevel{this, "force_quality_level"};
    IntStateProperty WinCountSinceLastAd{this, "win_count_since_last_ad", [] { return 999; }};
    BoolStateProperty ISDemandOnly{this, "is_demand_only"};
    IntStateProperty WinLevelCount{this, "win_level_count"};
    IntStateProperty SkipLevelCount{this, "skip_level_count"};
    StringStateProperty FCMToken{this, "fcm_token"};
    BoolStateProperty AudioEnabled{this, "audio.enabled", [] { return InfraStateDefaults::AudioOnDefault(); },
                                   PersistTiming::OnQuit, {}, "audio.enabled"};
    BoolStateProperty MusicEnabled{this, "music.enabled", [] { return InfraStateDefaults::MusicOnDefault(); }};
    BoolStateProperty HapticEnabled{this, "haptic.enabled", [] { return InfraStateDefaults::HapticOnDefault2(); },
                                    PersistTiming::OnQuit, {}, "haptic.enabled"};
    StringStateProperty MusicName{this, "music.name"};
    DictStateProperty<std::string, std::string> AttributionData{this, "attribution_data"};
    DictStateProperty<std::string, int32_t> TrackedExternalEvents{this, "tracked_external_events"};
    FloatStateProperty LtvForAdViewsInCents{this, "ltv_for_adviews_in_cents"};
    IntStateProperty LtvForAdViewsInCentsTracked{this, "ltv_for_adviews_in_cents_tracked"};
    StringStateProperty AdvertisingId{this, "advertising_id"};
    StringStateProperty InstallReferrer{this, "install_referrer"};
    StringStateProperty AppkeyExpConfKey{this, "appkey_exp_conf_key"};
    StringStateProperty AppkeyExpBVal{this, "appkey_exp_b_val"};
    StringStateProperty AppkeyExpCVal{this, "appkey_exp_c_val"};
    StringStateProperty AppkeyMinInstallVer{this, "appkey_min_ver"};
    StringStateProperty AdjustAttribution{this, "adjust_attribution"};
    StringStateProperty UsedMabStr{this, "used_mab_str"};
    BoolStateProperty AdminHide{this, "admin.hide"};
    BoolStateProperty RecordMode{this, "infra.record_mode"};
    BoolStateProperty RecordMode_ShowScreens{this, "infra.record_mode.show_screens"};

private:
    // Runs after every member above: checks and sets Instance.
    struct InstanceGuard { explicit InstanceGuard(InfraState* self); };
    InstanceGuard guard_{this};
};

} // namespace Zantic::Zanlib
