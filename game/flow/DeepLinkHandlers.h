// DeepLinkHandlers.h: the game's two deep-link handlers, registered in this order.
//
// Shared board: a link whose action is "lvl" opens the board named by its property "cid"; a cid
// that is a whole address ("https://host/abc") names the board of its last segment. The id
// comes from outside, so only ids matching ^[A-Za-z0-9_-]{1,64}$ are handed on before it can
// reach a server address or a file name; a link without a usable id is reported and the player
// told ("Couldn't load the requested level").
// Link attribution: the first link of an install sets the attribution record (InfraState
// AttributionData): its properties, with "channel" the link's channel on an "install" link and
// "Organic" otherwise, sent as "branch.attribution". An "install" link without a channel records
// "unknown" as its channel rather than failing and losing the record. Properties are capped
// (count and length) since the record is stored and resent.
#pragma once

#include "framework/analytics/DeepLinkCallData.h"

#include <functional>
#include <string>

namespace Solvane {

class GameDeepLinks {
public:
    static constexpr size_t kMaxAttributionProps = 32;      // entries kept from a link
    static constexpr size_t kMaxAttributionTextLength = 256; // bytes kept of a key or value, whole characters

    // Registers both handlers with the deep-link service (the game controller's creation does this).
    static void Register();
    // The shared-board entry; the game flow sets it (unset: a valid id is only logged).
    static std::function<void(const std::string& cid)> OpenSharedBoard;

    static void SharedBoardHandler(const Zantic::Zanlib::DeepLinkCallData& data);
    static void LinkAttributionHandler(const Zantic::Zanlib::DeepLinkCallData& data);
    // Whether a board id may be used.
    static bool IsValidBoardId(const std::string& cid);
    // The board id a link's cid names: the last segment of a whole address, else the cid itself.
    static std::string BoardIdOf(const std::string& cid);
};

} // namespace Solvane
