/*
 * Sorts a deep link's custom metadata into maps by key prefix and writes the whole record out as
 * ordered JSON. SortMetadata fills only the five maps; the action, the addresses and the two
 * delivered objects are set separately, and ToJson reports whatever they hold at that moment. The
 * metadata therefore appears twice in the output, once sorted and once raw from the stored link
 * object.
 */
#include "framework/analytics/DeepLinkCallData.h"

#include <string_view>

namespace Zantic::Zanlib {

const char* DeepLinkInvocationTypeName(DeepLinkInvocationType type) {
    switch (type) {
        case DeepLinkInvocationType::NoDeepLink: return "NoDeepLink";
        case DeepLinkInvocationType::DeferredOpenenr: return "DeferredOpenenr";
        case DeepLinkInvocationType::NonDeferredOpener: return "NonDeferredOpener";
        case DeepLinkInvocationType::NonDeferredDuringRun: return "NonDeferredDuringRun";
    }
    // Reached only for a value outside the four enumerators, such as a cast integer, so the result
    // is never null.
    return "NoDeepLink";
}

// The maps are not cleared first, so a second call merges into what the first one stored.
void DeepLinkCallData::SortMetadata(const engine::DeepLinkObject& object) {
    struct Bin { std::string_view prefix; std::map<std::string, std::string>* into; };
    // No prefix begins another, because the character after "ztc" differs in each, so the order of
    // the bins does not matter. For example "ztcm_action" fails against "ztc_" and lands in
    // meta_props as "action".
    const Bin bins[] = {{"ztc_", &props}, {"ztcm_", &meta_props}, {"ztcc_", &config_props}, {"ztcs_", &state_props}};
    for (const auto& [key, value] : object.customMetadata) {
        bool sorted = false;
        for (const Bin& bin : bins) {
            // A key equal to the prefix alone also matches and is stored under an empty name.
            if (key.size() >= bin.prefix.size() && std::string_view(key).substr(0, bin.prefix.size()) == bin.prefix) {
                (*bin.into)[key.substr(bin.prefix.size())] = value;
                sorted = true;
                break;
            }
        }
        if (!sorted) other_custom_meta[key] = value;
    }
}

namespace {

// An absent text becomes JSON null, so its field stays present in the record.
nlohmann::ordered_json Text(const std::optional<std::string>& s) { return s ? nlohmann::ordered_json(*s) : nlohmann::ordered_json(); }

nlohmann::ordered_json Map(const std::map<std::string, std::string>& m) {
    // Starting from an object makes an empty map come out as {} and not as null.
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    for (const auto& [k, v] : m) j[k] = v;
    return j;
}

} // namespace

nlohmann::ordered_json DeepLinkCallData::ToJson() const {
    nlohmann::ordered_json meta = nlohmann::ordered_json::object();
    for (const auto& [k, v] : buo.customMetadata) meta[k] = v;
    nlohmann::ordered_json j = nlohmann::ordered_json::object();
    j["invocation_type"] = DeepLinkInvocationTypeName(invocation_type);
    j["url"] = Text(url);
    j["startup_url"] = Text(startup_url);
    j["action"] = Text(action);
    j["props"] = Map(props);
    j["meta_props"] = Map(meta_props);
    j["config_props"] = Map(config_props);
    j["state_props"] = Map(state_props);
    j["other_custom_meta"] = Map(other_custom_meta);
    j["buo"] = {{"custom_metadata", meta}};
    j["blp"] = {{"control_params", Map(blp.controlParams)}};
    return j;
}

} // namespace Zantic::Zanlib
