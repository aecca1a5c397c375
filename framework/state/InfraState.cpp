// InfraState.cpp: the single instance, the configuration seam and the run numbering.
#include "framework/base/ContractMarkers.h"
#include "framework/state/InfraStateLogic.h"
#include "framework/state/PrefsSaver.h"
#include "framework/state/RCBase.h"

namespace Zantic::Zanlib {

// ---- InfraState ---------------------------------------------------------------------------

// The configuration's values once a loader exists; true before.
std::function<bool()> InfraStateDefaults::AudioOnDefault = [] {
    ConfigBase* c = RCBase::Loader ? RCBase::conf() : nullptr;
    return c ? c->audio_on_default : true;
};
std::function<bool()> InfraStateDefaults::MusicOnDefault = [] {
    ConfigBase* c = RCBase::Loader ? RCBase::conf() : nullptr;
    return c ? c->music_on_default : true;
};
std::function<bool()> InfraStateDefaults::HapticOnDefault2 = [] {
    ConfigBase* c = RCBase::Loader ? RCBase::conf() : nullptr;
    return c ? c->haptic_on_default2 : true;
};

InfraState* InfraState::Instance = nullptr;

InfraState::InstanceGuard::InstanceGuard(InfraState* self) {
    if (InfraState::Instance) throw InvalidOperationError("More than one instance of InfraState exists");
    InfraState::Instance = self;
}

InfraState::InfraState(StateBase* parent) : StateBase("InfraState", parent) {}

InfraState::~InfraState() {
    if (Instance == this) Instance = nullptr;
}

// ---- Numbering ----------------------------------------------------------------------------

namespace {
// A stored count may hold any value, -1 included, so whether it was read is kept apart.
bool gSessionNumberLoaded = false;
int32_t gCurrentSessionNumber = -1;
int32_t gCurrentRunNumber = -1;
int64_t gStartUnixTimeMs = 0;

InfraState& Infra() {
    if (!InfraState::Instance) throw InvalidOperationError("InfraState does not exist yet");
    return *InfraState::Instance;
}

// Counts wrap as 32-bit, like every count of the state: a stored count at its limit is a
// damaged or edited store, not a reason to overflow.
int32_t Next(int32_t n) { return static_cast<int32_t>(static_cast<uint32_t>(n) + 1u); }

void LoadSessionNumberIfNeeded() {
    if (gSessionNumberLoaded) return;
    InfraState& s = Infra();
    gCurrentSessionNumber = s.SessionsSeen.Value();
    gSessionNumberLoaded = true;
    s.SessionsSeen = Next(gCurrentSessionNumber);
}

int32_t TakeAndAdvance(IntStateProperty& p) {
    int32_t n = p.Value();
    p.Add(1);
    return n;
}
} // namespace

engine::Event<const RunStartInfo&> InfraStateLogic::OnRunStartMarked;
std::function<SessionTimes()> InfraStateLogic::SessionTimesProvider;

RunStartInfo InfraStateLogic::MarkRunStart(const std::string& appVersion, int64_t startUnixTimeMs) {
    ZAN_MAIN_THREAD_ONLY;
    InfraState& s = Infra();
    gStartUnixTimeMs = startUnixTimeMs;
    const auto& earliest = s.EarliestVersion.Value();
    if (!earliest || earliest->empty()) s.EarliestVersion = std::optional<std::string>(appVersion);
    if (s.FirstRunUnixTimeMs.Value() == 0) s.FirstRunUnixTimeMs = startUnixTimeMs;
    gCurrentRunNumber = s.RunsSeen.Value();
    s.RunsSeen = Next(gCurrentRunNumber);
    RunStartInfo info{InstallId(), s.EarliestVersion.Value().value_or(std::string()), gCurrentRunNumber};
    // A run killed early must not come back as a new install or the same run number.
    SaveNumbers();
    OnRunStartMarked.Invoke(info);
    return info;
}

bool InfraStateLogic::SaveNumbers() {
    ZAN_MAIN_THREAD_ONLY;
    return SavePrefs(ZanticPrefs::Store()).ok;
}

int32_t InfraStateLogic::CurrentRunNumber() { return gCurrentRunNumber; }
std::string InfraStateLogic::InstallId() { return std::to_string(Infra().FirstRunUnixTimeMs.Value()); }
int64_t InfraStateLogic::StartUnixTimeMs() { return gStartUnixTimeMs; }

int32_t InfraStateLogic::SessionNumber() {
    LoadSessionNumberIfNeeded();
    return gCurrentSessionNumber;
}

void InfraStateLogic::AdvanceSessionNumber() {
    ZAN_MAIN_THREAD_ONLY;
    LoadSessionNumberIfNeeded();
    gCurrentSessionNumber = Next(gCurrentSessionNumber);
    Infra().SessionsSeen = Next(gCurrentSessionNumber);
}

int32_t InfraStateLogic::GetRecordNumAndAdvance() {
    ZAN_MAIN_THREAD_ONLY;
    return TakeAndAdvance(Infra().RecordsSent);
}
int32_t InfraStateLogic::GetTransmitNumAndAdvance() {
    ZAN_MAIN_THREAD_ONLY;
    return TakeAndAdvance(Infra().TransmitsSent);
}

void InfraStateLogic::ResetForNewRun() {
    gSessionNumberLoaded = false;
    gCurrentSessionNumber = -1;
    gCurrentRunNumber = -1;
    gStartUnixTimeMs = 0;
}

std::string InfraStateLogic::FormatLocal(const std::tm& t, const char* format) {
    char buf[32];
    size_t n = std::strftime(buf, sizeof buf, format, &t);
    return std::string(buf, n);
}

} // namespace Zantic::Zanlib
