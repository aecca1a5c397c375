// IdentitySettings.cpp
#include "framework/base/IdentitySettings.h"
#include "engine/platform/AssetsFolder.h"

#include "engine/async/Assert.h"
#include "engine/platform/DataFolder.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <sstream>

namespace Zantic::Zanlib {

namespace {

// Holds the program's identity values, host overrides and secrets in one process-wide record
// guarded by one mutex. Load replaces the identity only once the new file has parsed, and Text,
// Host and Id then look strings up in it, giving an empty string for anything missing. Secret asks
// the environment first and then the secrets file, which is searched for once until Load,
// UseSecretsFile or Reset clears the flag. The mutex is not recursive, so code that already holds
// it must not call the public methods that lock.
struct Loaded {
    bool ok = false;                               // a Load succeeded
    nlohmann::json identity = nlohmann::json::object(); // the identity file
    std::map<std::string, std::string> hostOverrides; // set by SetHost
    std::map<std::string, std::string> secrets;    // from the secrets file
    bool secretsRead = false;                      // the secrets file was looked for
    std::optional<std::filesystem::path> secretsFile; // forced secrets file
};

std::mutex g_mu;
Loaded g;

// If the text is all whitespace both searches give npos, and the empty result is returned before
// substr could throw. For "  a b " b is 2 and e is 4, so three characters are kept.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    size_t e = s.find_last_not_of(" \t\r\n");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::optional<std::string> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Looks for the secrets file once (caller holds the lock).
void ReadSecretsLocked() {
    if (g.secretsRead) return;
    // Set before the search, so a search that finds nothing is not repeated on each Secret call.
    g.secretsRead = true;
    std::vector<std::filesystem::path> places;
    // A forced file replaces the whole list; if it cannot be read, no other place is tried.
    if (g.secretsFile) {
        places.push_back(*g.secretsFile);
    } else {
        if (const char* f = std::getenv("SOLVANE_SECRETS_FILE"); f && *f) places.emplace_back(f);
        std::filesystem::path root = engine::DataFolder::Root();
        if (!root.empty()) {
            places.push_back(root / "secrets.env");
            places.push_back(root.parent_path() / "secrets.env");
        }
        if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a)
            places.push_back(std::filesystem::path(a).parent_path() / "secrets.env");
        places.emplace_back("secrets.env");
    }
    // The first file that opens wins, even an empty one; files are never merged.
    for (const auto& p : places) {
        if (auto text = ReadFile(p)) {
            g.secrets = IdentitySettings::ParseSecretsFile(*text);
            return;
        }
    }
}

std::string StringAt(const nlohmann::json& obj, const std::string& name) {
    if (!obj.is_object()) return "";
    auto it = obj.find(name);
    return it != obj.end() && it->is_string() ? it->get<std::string>() : std::string();
}

} // namespace

std::filesystem::path IdentitySettings::DefaultFile() {
    return engine::AssetsFolder::Path("identity.json");
}

IdentityLoadResult IdentitySettings::Load(const std::filesystem::path& file) {
    IdentityLoadResult r;
    r.file = file;
    auto text = ReadFile(file);
    if (!text) {
        r.error = "cannot read the identity file";
        return r;
    }
    // With exceptions turned off, malformed text comes back as a discarded value, tested next.
    nlohmann::json j = nlohmann::json::parse(*text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        r.error = "the identity file is not a JSON object";
        return r;
    }
    // Locked only after reading and parsing, so a failed Load leaves the earlier identity and
    // IsLoaded as they were.
    std::lock_guard lock(g_mu);
    g.identity = std::move(j);
    g.ok = true;
    g.secretsRead = false;
    ReadSecretsLocked();
    r.ok = true;
    return r;
}

bool IdentitySettings::IsLoaded() {
    std::lock_guard lock(g_mu);
    return g.ok;
}

std::string IdentitySettings::Text(const std::string& name) {
    std::lock_guard lock(g_mu);
    return StringAt(g.identity, name);
}

std::string IdentitySettings::Host(const std::string& name) {
    std::lock_guard lock(g_mu);
    // An override wins even when its URL is empty, and it works before any Load. Load leaves
    // overrides in place.
    if (auto it = g.hostOverrides.find(name); it != g.hostOverrides.end()) return it->second;
    auto hosts = g.identity.find("hosts");
    return hosts == g.identity.end() ? std::string() : StringAt(*hosts, name);
}

void IdentitySettings::SetHost(const std::string& name, const std::string& url) {
    std::lock_guard lock(g_mu);
    g.hostOverrides[name] = url;
}

std::string IdentitySettings::Id(const std::string& name) {
    std::lock_guard lock(g_mu);
    auto ids = g.identity.find("ids");
    return ids == g.identity.end() ? std::string() : StringAt(*ids, name);
}

std::string IdentitySettings::SecretVariable(const std::string& name) {
    std::string v = "SOLVANE_";
    // The cast is needed because toupper is undefined for negative char values. The name "abc"
    // gives "SOLVANE_ABC".
    for (char c : name) v += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return v;
}

bool IdentitySettings::IsDeclaredSecret(const std::string& name) {
    for (const char* n : kSecretNames)
        if (name == n) return true;
    return false;
}

std::string IdentitySettings::Secret(const std::string& name) {
    ENGINE_ASSERT_MSG(IsDeclaredSecret(name), "a secret the program reads must be declared in kSecretNames");
    // Read afresh on each call, so the variable overrides the file at once; a variable set to
    // empty text falls through to the file.
    if (const char* v = std::getenv(SecretVariable(name).c_str()); v && *v) return v;
    std::lock_guard lock(g_mu);
    ReadSecretsLocked();
    auto it = g.secrets.find(name);
    return it == g.secrets.end() ? std::string() : it->second;
}

std::map<std::string, std::string> IdentitySettings::ParseSecretsFile(const std::string& text) {
    std::map<std::string, std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#') continue;
        // Only the first '=' splits the line: "A=b=c" gives key "A" and value "b=c".
        auto eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string key = Trim(line.substr(0, eq));
        std::string value = Trim(line.substr(eq + 1));
        // The size test keeps a lone quote character as it is. Trimming came earlier, so spaces
        // inside the quotes survive.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        // A repeated key keeps its last value, and a key with nothing after '=' is stored as empty
        // text.
        if (!key.empty()) out[key] = value;
    }
    return out;
}

void IdentitySettings::UseSecretsFile(const std::optional<std::filesystem::path>& file) {
    std::lock_guard lock(g_mu);
    g.secretsFile = file;
    g.secretsRead = false;
    // Drops values from the earlier file; the next Secret call that gets past the environment
    // reads again. Passing nullopt restores the normal search.
    g.secrets.clear();
}

void IdentitySettings::Reset() {
    std::lock_guard lock(g_mu);
    // Also forgets host overrides and the forced secrets file, so IsLoaded is false until the next
    // successful Load.
    g = Loaded{};
}

} // namespace Zantic::Zanlib
