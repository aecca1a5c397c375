// IdentitySettings.h: the app's identity settings and its secrets.
//
// The identity file (assets/identity.json) holds the names, store ids, the privacy-policy
// address, the hosts as "scheme://host:port" (none a real host in the repository) and the
// public ad ids. Secrets (ad app keys, attribution tokens, the link key, developer ids) never
// live in the repository: each is read from the environment as SOLVANE_<NAME> (upper case), else
// from an untracked "secrets.env" file of NAME=VALUE lines found beside the data folder, in the
// repository root or at $SOLVANE_SECRETS_FILE. A missing secret reads as "". Secret values are
// never logged, shown or put in telemetry: this module only hands them to the code that needs them.
//
// The secrets the program reads are declared once, in kSecretNames; the identity file's
// "secrets" list names the same ones (a test keeps the two equal), so a name set by whoever
// deploys the program is the name the code reads. Reading an undeclared name is a bug of ours.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

// Outcome of loading the identity file.
struct [[nodiscard]] IdentityLoadResult {
    bool ok = false;            // the file was read and parsed
    std::filesystem::path file; // the file tried
    std::string error;          // why not, when !ok
};

class IdentitySettings {
public:
    // Every secret the program reads, as the environment (SOLVANE_<NAME>) and the secrets file name them.
    static constexpr std::array<const char*, 8> kSecretNames = {
        "ironsource_appKey_ios", "ironsource_appKey_android", "ironsource_appKey_android_B",
        "ironsource_appKey_android_C", "adjust_app_token",
        "branch_live_key",  // the link service's live key
        "developer_ids",    // developer advertising ids, comma-separated (development builds only)
        "admob_test_device_ids",  // devices the mobile-ads SDK serves test ads to, separated by '|'
    };
    // Whether `name` is one of kSecretNames.
    static bool IsDeclaredSecret(const std::string& name);

    // The shipped identity file: identity.json in the assets root (engine/platform/AssetsFolder.h).
    static std::filesystem::path DefaultFile();
    // Loads the identity file and the secrets; on failure keeps the previous settings.
    static IdentityLoadResult Load(const std::filesystem::path& file = DefaultFile());
    // Whether a Load succeeded.
    static bool IsLoaded();

    // A top-level text setting ("game_name", "privacy_policy", ...); "" when absent.
    static std::string Text(const std::string& name);
    // A host setting ("config", "logging", "geo", ...) as "scheme://host:port"; "" when absent.
    static std::string Host(const std::string& name);
    // Replaces a host (tests point hosts at the loopback server).
    static void SetHost(const std::string& name, const std::string& url);
    // A public id from "ids"; "" when absent.
    static std::string Id(const std::string& name);
    // A declared secret: environment first, then the secrets file; "" when unset.
    static std::string Secret(const std::string& name);
    // The environment variable a secret is read from: "SOLVANE_" + upper-case name.
    static std::string SecretVariable(const std::string& name);
    // Parses NAME=VALUE lines (# comments, blank lines and surrounding quotes allowed).
    static std::map<std::string, std::string> ParseSecretsFile(const std::string& text);
    // Reads the secrets file from `file` instead of the usual places (tests).
    static void UseSecretsFile(const std::optional<std::filesystem::path>& file);

    // Forgets everything loaded (tests).
    static void Reset();
};

} // namespace Zantic::Zanlib
