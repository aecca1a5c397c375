// AdsHooks.cpp: the ad layer's view of the configuration and the life-cycle hub.
#include "framework/boot/StandardServices.h"

#include "framework/ads/AdsHooks.h"
#include "framework/base/ContractMarkers.h"
#include "framework/boot/GameCentral.h"
#include "framework/state/RCBase.h"

namespace Zantic::Zanlib {

namespace {

// Subscribes to one of the hub's notifications; the end is a no-op once the hub has gone.
AdsHooks::Subscribe HubEvent(engine::Event<> GameCentral::*event) {
    return [event](std::function<void()> handler) -> AdsHooks::Unsubscribe {
        GameCentral* hub = GameCentral::Get();
        if (!hub) return [] {};
        const engine::EventId id = (hub->*event).Subscribe(std::move(handler));
        engine::Ref<GameCentral> ref(hub);
        return [ref, event, id] {
            if (GameCentral* h = ref.Get()) (void)(h->*event).Unsubscribe(id);
        };
    };
}

} // namespace

void InstallAdsHooks() {
    ZAN_MAIN_THREAD_ONLY;
    AdsHooks h;
    h.config = []() -> ConfigBase* { return RCBase::Loader ? RCBase::Loader->GetConfigBase() : nullptr; };
    h.changeExperimentValue = [](const std::string& key, const ConfigValue& value) {
        if (RCBase::Loader) (void)RCBase::Loader->ChangeExperimentValue(key, value); // persists in the background
    };
    h.onConfigLoaded = [](std::function<void()> handler) -> AdsHooks::Unsubscribe {
        RemoteConfigBase* loader = RCBase::Loader;
        if (!loader) return [] {};
        const engine::EventId id = loader->OnConfigBaseLoaded.Subscribe([handler](ConfigBase*) { handler(); });
        return [loader, id] {
            if (RCBase::Loader == loader) (void)loader->OnConfigBaseLoaded.Unsubscribe(id);
        };
    };
    h.registerGameSystem = [](IGameSystem* s) {
        if (GameCentral* hub = GameCentral::Get()) hub->Register(s);
    };
    h.unregisterGameSystem = [](IGameSystem* s) {
        if (GameCentral* hub = GameCentral::Get()) hub->Unregister(s);
    };
    h.onLevelWon = HubEvent(&GameCentral::OnLevelWon);
    h.isGameReady = [] { return GameCentral::Get() && GameCentral::Get()->IsGameReady(); };
    h.onGameReady = HubEvent(&GameCentral::OnGameReady);
    AdsEnvironment::SetHooks(std::move(h));
}

} // namespace Zantic::Zanlib
