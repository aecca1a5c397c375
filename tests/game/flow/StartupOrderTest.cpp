// The first scene's start-up components carry their script orders on their types, so they run in
// that order however the scene is built and whether or not their types are registered.
#include "framework/base/GameClock.h"
#include "framework/boot/GameCentral.h"
#include "framework/boot/ZanlibInfraServiceManager.h"
#include "game/flow/FrameMarkers.h"
#include "game/flow/Z.h"

#include "engine/core/Component.h"

#include <gtest/gtest.h>

namespace {

TEST(StartupOrderTest, TheStartUpComponentsDeclareTheFrameworksOrder) {
    struct Case {
        const char* type;
        int order;
        int expected;
    };
    const Case cases[] = {
        {"Z", engine::ScriptOrderOf<Solvane::Z>(), -9999},
        {"ZanlibInfraServiceManager", engine::ScriptOrderOf<Zantic::Zanlib::ZanlibInfraServiceManager>(), -500},
        {"GameCentral", engine::ScriptOrderOf<Zantic::Zanlib::GameCentral>(), -10},
        {"GameClock", engine::ScriptOrderOf<Zantic::Zanlib::GameClock>(), 0},
        {"FrameStart", engine::ScriptOrderOf<Solvane::FrameStart>(), engine::ScriptOrder::First},
        {"FrameEnd", engine::ScriptOrderOf<Solvane::FrameEnd>(), engine::ScriptOrder::Last},
    };
    for (const Case& c : cases) EXPECT_EQ(c.order, c.expected) << c.type;
}

} // namespace
