// GameSharedBoards.cpp: opening a shared board by its content id: a level of the level map by
// its name, else the board downloaded from the level host and built as a custom level through
// the serial queue. A sandbox board is replaced only once the player agrees.
#include "game/flow/Game.h"

#include "game/flow/DeepLinkHandlers.h"
#include "game/flow/IScreenManager.h"
#include "game/flow/LevelLoader.h"

#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/HttpUtils.h"
#include "framework/state/EasyRemoteFile.h"
#include "framework/state/LevelMapManager.h"
#include "framework/ui/NativeAlertUtil.h"

#include "engine/core/Log.h"
#include "engine/platform/NativeAlert.h"

namespace Solvane {

using Zantic::Zanlib::ZanticAnalytics;

namespace {

IScreenManager* Screens() { return ScreenManager::IsInstalled() ? &ScreenManager::Current() : nullptr; }

} // namespace

std::string Game::SharedBoardUrl(const std::string& contentId) {
    return Zantic::Zanlib::EasyRemoteFile::BuildUrl(LevelLoader::LevelHost(), {contentId});
}

engine::Task<std::optional<std::string>> Game::DownloadBoard(std::string contentId) {
    const nlohmann::ordered_json data = {{"content_id", contentId}};
    ZanticAnalytics::Info("shared_levels.download_start", data, true);
    try {
        std::string text = co_await Zantic::Zanlib::HttpUtils::HttpReq<std::string>(
            SharedBoardUrl(contentId), std::string("GET"), {}, 5000, std::nullopt, std::nullopt, std::nullopt, false,
            Zantic::Zanlib::HttpReplyLimit::LevelFile());
        ZanticAnalytics::Info("shared_levels.download_done", data, true);
        co_return text;
    } catch (const std::exception& e) {
        ZanticAnalytics::Exception("shared_levels.download_err", e);
    }
    co_return std::nullopt;
}

engine::Task<bool> Game::LoadLevelByContentId(std::string contentId) {
    contentId = GameDeepLinks::BoardIdOf(contentId);
    // Outside input reaches a server address only as a checked id.
    if (!GameDeepLinks::IsValidBoardId(contentId)) {
        engine::NativeAlert::Show("Sorry", "Couldn't load the requested level");
        co_return false;
    }
    // A sandbox board is the player's own work: it is replaced only when they agree.
    if (playgroundMode_) {
        const bool open = co_await Zantic::Zanlib::NativeAlertUtil::ShowTwoButtonAlert(
            "Shared level", "Open the shared level? Your sandbox board will be replaced.", "Cancel", "Open");
        if (!open) co_return false;
    }
    // A level of the level map opens by its name (as a custom level), nothing else.
    if (Zantic::Zanlib::LevelMapManager::Instance &&
        Zantic::Zanlib::LevelMapManager::Instance->GetAllLevelNames().contains(contentId)) {
        if (co_await LoadLevelByName(contentId)) co_return true;
    }
    const bool wasInteractive = isInteractive_;
    if (IScreenManager* screens = Screens()) screens->ShowBusy();
    SetInteractiveFlag(false);
    std::optional<std::string> text = co_await DownloadBoard(contentId);
    if (IScreenManager* screens = Screens()) screens->HideBusy();
    if (wasInteractive) SetInteractiveFlag(true);
    const bool opened = text && co_await OpenCustomBoard(std::move(*text));
    if (!opened) {
        engine::NativeAlert::Show("Sorry", "We couldn't load the provided level URL");
        co_return false;
    }
    engine::Log::Info("shared board opened: " + contentId);
    if (IScreenManager* screens = Screens()) screens->DoGameHudFromMenu(true);
    co_return true;
}

} // namespace Solvane
