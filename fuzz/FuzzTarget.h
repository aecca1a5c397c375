// FuzzTarget.h: what every harness shares.
//
// A harness is one outside input of the program: it defines LLVMFuzzerTestOneInput and feeds
// the bytes through the same entry the program uses for that input, catching only the input's
// own error path (its exceptions). What a harness sets up once it does on its first input. Anything else (a crash, a sanitizer report, an uncaught
// exception, a failed contract) is a finding.
//
// Built with clang and libFuzzer (SOLVANE_FUZZ) a harness is a fuzzer; built without, it links
// FuzzMain.cpp and replays the files it is given, so every corpus file is also a plain test.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The bytes as text (any bytes: invalid UTF-8 and NULs are part of what is tried).
inline std::string_view FuzzText(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

// The shipped assets: $SOLVANE_ASSETS, else the checkout's.
inline std::filesystem::path FuzzAssets() {
    if (const char* a = std::getenv("SOLVANE_ASSETS"); a && *a) return a;
    return std::filesystem::path(SOLVANE_SOURCE_DIR) / "assets";
}

// A shipped file's text ("" when missing).
inline std::string FuzzShipped(const std::filesystem::path& relative) {
    std::ifstream in(FuzzAssets() / relative, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
