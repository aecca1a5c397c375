// DeepLinkCallData.h: one delivered deep link, as every registered handler receives it.
//
// The link's metadata is sorted by the first prefix its key begins with: "ztc_" into props,
// "ztcm_" into meta_props, "ztcc_" into config_props (configuration overrides), "ztcs_" into
// state_props (state overrides), each without its prefix; any other key whole into
// other_custom_meta. `action` is meta_props["action"].
#pragma once

#include "engine/sdk/DeepLinkSdk.h"

#include <nlohmann/json.hpp>

#include <map>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

// How the link reached the app (the names are the wire names, "DeferredOpenenr" included).
enum class DeepLinkInvocationType { NoDeepLink = 0, DeferredOpenenr = 1, NonDeferredOpener = 2, NonDeferredDuringRun = 3 };

const char* DeepLinkInvocationTypeName(DeepLinkInvocationType type);

struct DeepLinkCallData {
    DeepLinkInvocationType invocation_type = DeepLinkInvocationType::NoDeepLink;  // how it came
    std::optional<std::string> url;                    // "~referring_link"
    std::optional<std::string> startup_url;            // the address the app was opened with
    std::optional<std::string> action;                 // meta_props["action"]
    std::map<std::string, std::string> props;          // "ztc_" keys
    std::map<std::string, std::string> meta_props;     // "ztcm_" keys
    std::map<std::string, std::string> config_props;   // "ztcc_" keys
    std::map<std::string, std::string> state_props;    // "ztcs_" keys
    std::map<std::string, std::string> other_custom_meta;  // every other key
    engine::DeepLinkObject buo;                        // the link object as delivered
    engine::DeepLinkProperties blp;                    // the link properties as delivered

    // Sorts the link object's metadata into the maps (a later equal key replaces an earlier one).
    void SortMetadata(const engine::DeepLinkObject& object);
    // The record as event data, members in declaration order.
    nlohmann::ordered_json ToJson() const;
};

} // namespace Zantic::Zanlib
