/*
 * Handles incoming deep links with two independent handlers, each reading the link's action and
 * properties. The board handler reduces "cid" to an id, checks it and passes it to
 * OpenSharedBoard. The attribution handler builds a bounded record, reports it and stores it in
 * InfraState, where its "channel" entry stops later links from replacing it.
 */
#include "game/flow/DeepLinkHandlers.h"

#include "framework/analytics/BranchService.h"
#include "framework/analytics/ZanticAnalytics.h"
#include "framework/base/DebugX.h"
#include "framework/state/InfraState.h"

#include "engine/core/Utf8.h"
#include "engine/platform/NativeAlert.h"

#include <regex>

namespace Solvane {

using namespace Zantic::Zanlib;

std::function<void(const std::string&)> GameDeepLinks::OpenSharedBoard;

void GameDeepLinks::Register() {
    BranchService& branch = BranchService::Instance();
    branch.RegisterForDeepLink(&SharedBoardHandler);
    branch.RegisterForDeepLink(&LinkAttributionHandler);
}

bool GameDeepLinks::IsValidBoardId(const std::string& cid) {
    static const std::regex pattern("^[A-Za-z0-9_-]{1,64}$");
    return std::regex_match(cid, pattern);
}

std::string GameDeepLinks::BoardIdOf(const std::string& cid) {
    if (cid.find("://") == std::string::npos) return cid;
    return cid.substr(cid.rfind('/') + 1);
}

void GameDeepLinks::SharedBoardHandler(const DeepLinkCallData& data) {
    if (data.action != std::optional<std::string>("lvl")) return;
    auto it = data.props.find("cid");
    // A missing cid becomes an empty string, which fails the check below, so it shares the path of
    // a malformed one. Only the length is reported, not the text received.
    const std::string cid = it == data.props.end() ? std::string() : BoardIdOf(it->second);
    if (!IsValidBoardId(cid)) {
        ZanticAnalytics::Warn("deeplink.bad_board_id", {{"length", cid.size()}});
        engine::NativeAlert::Show("Sorry", "Couldn't load the requested level");
        return;
    }
    if (OpenSharedBoard) OpenSharedBoard(cid);
    else DebugX::Log("Shared board link: " + cid);
}

namespace {
// A key or value of the record: valid UTF-8 (the answer is repaired where it enters, this
// keeps the record sound for any caller) cut before a character, never inside one.
std::string Cut(const std::string& text) {
    return engine::Utf8::Truncate(engine::Utf8::Repair(text), GameDeepLinks::kMaxAttributionTextLength);
}
} // namespace

void GameDeepLinks::LinkAttributionHandler(const DeepLinkCallData& data) {
    InfraState* infra = InfraState::Instance;
    if (!infra) return;
    const auto& current = infra->AttributionData.Values();
    // Both branches below write "channel", so its presence means a record was already stored.
    if (current.count("channel")) return;
    std::map<std::string, std::string> record;
    for (const auto& [k, v] : data.props) {
        if (record.size() >= kMaxAttributionProps) break;
        // Keys that become equal once cut share one entry, and the later value wins.
        record[Cut(k)] = Cut(v);
    }
    // Set after the copy, so it replaces any "channel" the link carried, and outside the cap, so a
    // full record of 32 can gain a 33rd entry.
    if (data.action == std::optional<std::string>("install")) {
        auto ch = data.props.find("channel");
        record["channel"] = ch == data.props.end() ? "unknown" : Cut(ch->second);
    } else {
        record["channel"] = "Organic";
    }
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : record) j[k] = v;
    ZanticAnalytics::Info("branch.attribution", j, true);
    infra->AttributionData.SetValues(record);
}

} // namespace Solvane
