// StateTestSupport.h: a fixture with the process-wide prefs store on a fresh temp folder.
#pragma once

#include "engine/core/Log.h"
#include "engine/platform/PrefsStore.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

namespace statetest {

class PrefsFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        ASSERT_TRUE(Store().Open(dir_ / "prefs").persistent);
    }
    void TearDown() override {
        Store().Close();
        engine::Log::SetEchoToStderr(true);
    }
    static engine::PrefsStore& Store() { return engine::PrefsStore::Main(); }
    // Saves, closes and reopens the store: the next run of the same install.
    void Reopen() {
        ASSERT_TRUE(Store().Save().ok);
        Store().Close();
        ASSERT_TRUE(Store().Open(dir_ / "prefs").persistent);
    }
    testsupport::TempDir dir_;
};

} // namespace statetest
