#include "engine/platform/AssetsFolder.h"

#include <cstdlib>
#include <system_error>

namespace engine {

namespace {

std::filesystem::path Resolve() {
    if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a) return a;
    std::error_code ec;
    if (std::filesystem::is_directory("assets", ec)) return "assets";
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        std::filesystem::path dir = exe.parent_path();
        for (int up = 0; up < 4 && !dir.empty(); ++up, dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "assets" / "resources", ec)) return dir / "assets";
            if (dir == dir.parent_path()) break;
        }
    }
    return "assets";
}

} // namespace

std::filesystem::path AssetsFolder::Root() {
    static const std::filesystem::path root = Resolve();
    return root;
}

} // namespace engine
