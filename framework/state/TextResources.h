// TextResources.h: the text resources shipped with the app (config.<platform>,
// level_sets.<platform>, json_levels/<name>), read by name from one root folder.
// A name is a relative path of plain segments: empty, absolute, "." / ".." segments, backslashes
// and NUL are refused, so a lookup never leaves the root. The root is "resources" in the assets
// root (engine/platform/AssetsFolder.h) unless SetRoot. A mounted folder serves the names under
// its prefix instead ("json_levels/level_001" -> <folder>/level_001.json), with the same checks.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace Zantic::Zanlib {

class TextResources {
public:
    // The resource's text; nullopt when the name is refused or there is no such file.
    [[nodiscard]] static std::optional<std::string> Load(const std::string& name);
    // The file a name resolves to, or nullopt when the name is refused.
    [[nodiscard]] static std::optional<std::filesystem::path> Resolve(const std::string& name);

    static std::filesystem::path Root();
    static void SetRoot(const std::filesystem::path& root);
    // Serves "<prefix>/<rest>" from `folder`/<rest><extension>; an empty folder removes the mount.
    static void Mount(const std::string& prefix, const std::filesystem::path& folder, const std::string& extension = "");

    // The platform whose shipped resources are read: "android" (default) or "ios".
    static std::string Platform();
    static void SetPlatform(const std::string& platform);
};

} // namespace Zantic::Zanlib
