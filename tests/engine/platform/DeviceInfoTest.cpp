// DeviceInfoTest.cpp: the desktop's installer fact: none, unless the run names one.
#include "engine/platform/DeviceInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Sets and clears one environment variable and reads the installer name back, calling Reset()
// before each Get() so that no value read earlier can answer.
TEST(DeviceInfoTest, TheInstallerIsNoneUnlessTheRunNamesOne) {
    unsetenv("SOLVANE_INSTALLER");
    EXPECT_EQ(engine::DeviceInfo::ReadFromMachine().installerName, "") << "a desktop run is a direct install";
    // A variable set to "" reads the same as an unset one.
    for (const char* name : {"com.android.vending", "", "Apple Store"}) {
        setenv("SOLVANE_INSTALLER", name, 1);
        engine::DeviceInfo::Reset();
        EXPECT_EQ(engine::DeviceInfo::Get().installerName, name);
    }
    unsetenv("SOLVANE_INSTALLER");
    engine::DeviceInfo::Reset();
    EXPECT_EQ(engine::DeviceInfo::Get().installerName, "");
}

} // namespace
