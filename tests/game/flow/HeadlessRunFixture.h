// HeadlessRunFixture.h: runs `solvane --headless` as a separate process (a run is a process: its
// statics, root state and services exist once) against a loopback server that stands for every
// host: the shipped assets, an identity whose hosts all point at the server, a country lookup
// answering "US" and no remote settings (403).
#pragma once

#include "tests/support/LoopbackServer.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace flowtest {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The repository's assets (or the environment's).
inline fs::path RepoAssets() {
    const char* a = std::getenv("SOLVANE_ASSETS");
    return a && *a ? fs::path(a) : fs::path(SOLVANE_SOURCE_DIR) / "assets";
}

inline std::string ReadAll(const fs::path& p) {
    std::stringstream ss;
    ss << std::ifstream(p).rdbuf();
    return ss.str();
}

class HeadlessRunFixture : public ::testing::Test {
protected:
    void SetUp() override {
        assets_ = dir_.Path() / "assets";
        fs::create_directories(assets_);
        for (const char* shared : {"resources", "templates", "sounds", "levels", "scenes", "sandbox", "ui"})
            fs::create_directory_symlink(fs::absolute(RepoAssets() / shared), assets_ / shared);
        Json identity = Json::parse(std::ifstream(RepoAssets() / "identity.json"));
        for (auto it = identity["hosts"].begin(); it != identity["hosts"].end(); ++it) it.value() = server_.BaseUrl();
        std::ofstream(assets_ / "identity.json") << identity.dump(2);
        server_.Route("/", {200, R"({"cc":"US"})"});             // the country lookup
        server_.Route("/solvane/config.android.json", {403, ""}); // no remote settings
        server_.SetDefault({200, "{}"});
    }

    // Runs `solvane --headless --data-dir <data_> <args>`; returns its stdout (stderr goes to err.txt).
    std::string Run(const std::string& args) {
        const fs::path out = dir_.Path() / "out.txt";
        std::string cmd = "SOLVANE_ASSETS='" + assets_.string() + "' '" + std::string(SOLVANE_BINARY) +
                          "' --headless --data-dir '" + data_.string() + "' " + args + " > '" + out.string() +
                          "' 2>'" + (dir_.Path() / "err.txt").string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return ReadAll(out);
    }

    testsupport::TempDir dir_;
    testsupport::LoopbackServer server_;
    fs::path assets_;
    fs::path data_ = dir_.Path() / "data";
};

} // namespace flowtest
