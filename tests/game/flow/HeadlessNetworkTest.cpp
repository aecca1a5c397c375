// The program's headless run when the network misbehaves, as a separate process: a name server
// that never answers (a preloaded resolver that blocks for 20 s) must not hold up the exit.
#include "HeadlessRunFixture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include <sys/wait.h>

namespace {

using flowtest::Json;

class HeadlessNetworkTest : public flowtest::HeadlessRunFixture {};

TEST_F(HeadlessNetworkTest, QuitDoesNotWaitOnNameLookupsThatNeverAnswer) {
    Json identity = Json::parse(std::ifstream(assets_ / "identity.json"));
    for (auto it = identity["hosts"].begin(); it != identity["hosts"].end(); ++it) it.value() = "https://hosts.slow.test:443";
    std::ofstream(assets_ / "identity.json") << identity.dump(2);
    // ASan insists on coming first among the loaded libraries; the preloaded resolver comes first here.
    const std::string cmd = "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\" LD_PRELOAD='" +
                            std::string(SLOW_RESOLVER) + "' SOLVANE_ASSETS='" + assets_.string() + "' '" +
                            std::string(SOLVANE_BINARY) + "' --headless --frames 30 --data-dir '" + data_.string() +
                            "' >/dev/null 2>&1";
    const auto start = std::chrono::steady_clock::now();
    const int rc = std::system(cmd.c_str());
    const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(WIFEXITED(rc) && WEXITSTATUS(rc) == 0) << rc;
    // Lookups are still blocked when the run ends (they last 20 s); the exit leaves them behind.
    EXPECT_LT(seconds, 10.0);
}

} // namespace
