/*
 * Turns the board in play into a shareable link. ShareRecording ends in
 * ShareCurrentLevelFullExperience, which runs its guards, shows the busy overlay, locks the board
 * and awaits UploadCurrentLevel; that step serialises, checks and posts the board and yields an id
 * for the link. Exceptions are stored inside the catch blocks and handled after them, so success
 * and failure leave by the same path and the overlay and lock are undone in both cases. A failed
 * upload comes back as an empty optional, which the share turns into an exception again so that
 * the player gets one closing alert.
 */
#include "game/share/BoardSharing.h"

#include "game/board/Config.h"
#include "game/board/GameState.h"
#include "game/flow/DeepLinkHandlers.h"
#include "game/flow/Game.h"
#include "game/flow/IScreenManager.h"
#include "game/flow/Z.h"
#include "game/level/LevelRecords.h"
#include "game/level/LevelSerializer.h"

#include "framework/analytics/BranchService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"
#include "framework/base/HttpUtils.h"
#include "framework/base/IdentitySettings.h"
#include "framework/device/AppInfo.h"
#include "framework/device/SharingSystem.h"
#include "framework/ui/NativeAlertUtil.h"

#include "engine/core/JsonInput.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/World.h"
#include "engine/platform/NativeAlert.h"
#include "engine/platform/Reachability.h"

#include <stdexcept>

namespace Solvane {

using Zantic::Zanlib::ZanticAnalytics;

namespace {

constexpr const char* kShareFailed = "We had a problem creating a shareable link";

// Null when no screen manager is installed; callers then go on without the busy overlay.
IScreenManager* Screens() { return ScreenManager::IsInstalled() ? &ScreenManager::Current() : nullptr; }

void HandToShareSheet(const std::string& link) {
    // Without a sharing system the link is only logged. OnLinkShared is called either way.
    if (auto* sharing = Zantic::Zanlib::SharingSystem::instance.Get()) sharing->ShareText(link, "");
    else Zantic::Zanlib::DebugX::Log("share sheet: " + link);
    if (BoardSharing::OnLinkShared) BoardSharing::OnLinkShared(link);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Addresses
// ---------------------------------------------------------------------------------------------

std::string BoardSharing::UploadUrl() { return Zantic::Zanlib::IdentitySettings::Host("upload") + kUploadPath; }

std::string BoardSharing::LinkDomain() {
    const std::string domain = Zantic::Zanlib::IdentitySettings::Text("link_domain");
    return domain.empty() ? std::string("link.solvane.invalid") : domain;
}

std::string BoardSharing::LinkFor(const std::string& contentId, const std::string& created) {
    const std::string tmpl = GameConf().deeplink_url.value_or("");
    if (tmpl.empty()) return created;
    std::string out;
    // The template "x/CID?i=CID" with the id "ab1" gives "x/ab1?i=ab1". The index walks the
    // template and not the output, so an id that itself contains "CID" is not expanded again. Near
    // the end, compare looks at the characters that are left and simply does not match.
    for (size_t i = 0; i < tmpl.size();) {
        if (tmpl.compare(i, 3, "CID") == 0) {
            out += contentId;
            i += 3;
        } else {
            out += tmpl[i++];
        }
    }
    return out;
}

// ---------------------------------------------------------------------------------------------
// Upload
// ---------------------------------------------------------------------------------------------

engine::Task<void> BoardSharing::ValidateSerialization(std::string serData) {
    Game* game = Game::instance.Get();
    if (!game) co_return;
    // Built under an inactive root, the pieces never wake: the check leaves the board alone.
    engine::SceneObject& root = engine::SceneObject::Create("SerializationCheck");
    root.SetActive(false);
    // A coroutine may not co_await inside a catch block, so the exception is kept here and the
    // alert is awaited further down.
    std::exception_ptr failure;
    try {
        (void)game->Serializer().Deserialize(serData, &root, false, false);
    } catch (...) {
        failure = std::current_exception();
    }
    // The throw-away root goes before the failure is looked at, so it does not linger in the scene
    // while the alert waits for the player.
    engine::DestroyImmediate(&root);
    if (!failure) co_return;
    ZanticAnalytics::Exception("serizliation_validation", failure);
    // The failure is not rethrown: once the alert is answered, the caller goes on to upload the
    // same board.
    co_await Zantic::Zanlib::NativeAlertUtil::Alert(
        "Error", "There was an error with level. You can still share it but it might not open properly");
}

engine::Task<std::string> BoardSharing::UploadAndGetContentID(std::string serializedLevel) {
    const std::string reply = co_await Zantic::Zanlib::HttpUtils::HttpReq<std::string>(
        UploadUrl(), std::string("POST"), Zantic::Zanlib::HttpContent(std::move(serializedLevel)), 5000);
    // A reply that does not parse throws here. An empty id is let through, and UploadCurrentLevel
    // tests for it.
    const engine::Json parsed = engine::JsonInput::ParseOrderedOrThrow(reply, engine::JsonKind::ServiceReply);
    co_return UploadResponseFromJson(parsed).content_id;
}

engine::Task<std::optional<std::string>> BoardSharing::UploadCurrentLevel() {
    ZanticAnalytics::Info("shared_levels.upload_start", nlohmann::ordered_json(), true);
    std::exception_ptr failure;
    std::string contentId;
    try {
        Game* game = Game::instance.Get();
        if (!game) throw std::runtime_error("no game controller");
        std::string serData = game->SerializeCurrentLevel();
        // A board no reader would take is never sent.
        if (serData.size() > kMaxLevelFileBytes)
            throw std::length_error("the board's level file is " + std::to_string(serData.size()) + " bytes (at most " +
                                    std::to_string(kMaxLevelFileBytes) + ")");
        // Passed as a copy, because the next step moves the same text into the request. What was
        // read back is thus exactly what is sent.
        co_await ValidateSerialization(serData);
        contentId = co_await UploadAndGetContentID(std::move(serData));
        if (contentId.empty()) throw std::runtime_error("Level uploaded buy content ID is null of empty");
        // The id goes into a link and, on every phone that opens it, into a server address.
        if (!GameDeepLinks::IsValidBoardId(contentId)) throw std::runtime_error("the upload's content id is not a valid id");
    } catch (...) {
        failure = std::current_exception();
    }
    // The cause goes to analytics only. The caller learns just that there is no id.
    if (failure) {
        ZanticAnalytics::Exception("shared_levels.upload_err", failure);
        co_return std::nullopt;
    }
    ZanticAnalytics::Info("shared_levels.upload_done", {{"content_id", contentId}}, true);
    co_return contentId;
}

// ---------------------------------------------------------------------------------------------
// The share
// ---------------------------------------------------------------------------------------------

engine::Task<void> BoardSharing::ShareCurrentLevelFullExperience() {
    Game* game = Game::instance.Get();
    State* state = Z::State;
    if (!game || !state) co_return;
    if (!engine::Reachability::IsReachable()) {
        engine::NativeAlert::Show("No Connection", "Please connect to the internet to create a shareable link");
        co_return;
    }
    // The test comes before the count is raised: at 99 one more share is allowed, and at 100 it is
    // refused. Builds outside production have no limit.
    if (state->NumOfSharesMade.Value() >= kMaxSharesInProduction && Zantic::Zanlib::AppInfo::IsProduction()) {
        engine::NativeAlert::Show("Error", "Can't create additional shareable links");
        co_return;
    }
    if (game->GetAllGameElements(true).empty()) {
        engine::NativeAlert::Show("Share", "Add elements to the board and share it with friends");
        co_return;
    }
    if (!state->ShareNoticeGiven.Value()) {
        // Set before the alert is awaited, so a second call made while it is open does not show it
        // again.
        state->ShareNoticeGiven = true;
        co_await Zantic::Zanlib::NativeAlertUtil::Alert("Share",
                                                        "Share the levels you create so that other people can play them too");
    }
    ZanticAnalytics::Info("special.pg_share", nlohmann::ordered_json(), false);
    if (IScreenManager* screens = Screens()) screens->ShowBusy();
    game->SetInteractive(false);
    std::exception_ptr failure;
    try {
        std::optional<std::string> contentId = co_await UploadCurrentLevel();
        // Throwing here sends a failed upload down the same path as a failed link.
        if (!contentId) throw std::runtime_error("failed to upload current level");
        // Counted before the link is made, so an upload whose link then fails has still used one
        // of the allowed shares.
        state->NumOfSharesMade = state->NumOfSharesMade.Value() + 1;
        Zantic::Zanlib::DebugX::Log("Level uploaded with content_id: " + *contentId);
        nlohmann::ordered_json args = {{"cid", *contentId}};
        std::string link = co_await Zantic::Zanlib::BranchService::Instance().CreateDeepLink(
            "lvl", LinkDomain(), *contentId, "Level " + *contentId, std::move(args));
        // The service's link must exist even when LinkFor goes on to build the shared one from the
        // template.
        if (link.empty()) throw std::runtime_error("Failed to create a deep link");
        HandToShareSheet(LinkFor(*contentId, link));
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        ZanticAnalytics::Exception("pg_share", failure);
        engine::NativeAlert::Show("Sorry", kShareFailed);
    }
    // The manager and the game are looked up afresh, because either may have gone during the waits
    // above. Both outcomes pass through here; an early return added after ShowBusy would leave the
    // overlay up and the board locked.
    if (IScreenManager* screens = Screens()) screens->HideBusy();
    if (Game* still = Game::instance.Get()) still->SetInteractive(true);
}

engine::Task<void> BoardSharing::ShareRecording() {
    Game* game = Game::instance.Get();
    // This is a plain function, not a coroutine, so it returns an already finished task here. For
    // the same reason the reset and the stop below run during the call itself, before the share
    // starts.
    if (!game) return engine::Task<void>::FromResult();
    try {
        game->StartPlayback(true, 1);
    } catch (const std::exception& e) {
        engine::Log::Warning(std::string("recording: pieces not reset before sharing: ") + e.what());
    }
    // Kept outside the try so that recording also stops when the reset failed, and before the
    // share writes the board out.
    game->StopRecording();
    return ShareCurrentLevelFullExperience();
}

} // namespace Solvane
