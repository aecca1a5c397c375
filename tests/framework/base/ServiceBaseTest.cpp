// ServiceBase: empty default steps, step names, one instance per class.
#include "framework/base/ServiceBase.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;

namespace {

// Checks the step names and that ServiceInstance returns the same object on a second call, using a
// service that overrides only OnFrame.
class CountingService : public ServiceBase {
public:
    int frames = 0;
    void OnFrame() override { ++frames; }
};

TEST(ServiceBase, StepNamesInSlotOrder) {
    // The text differs from the enumerator here, so names cannot be derived from the enumerators.
    EXPECT_EQ(ServiceBase::StepName(ServiceStep::Create), "Awake");
    EXPECT_EQ(ServiceBase::StepName(ServiceStep::Start), "Start");
    EXPECT_EQ(ServiceBase::StepName(ServiceStep::Frame), "Update");
    EXPECT_EQ(ServiceBase::StepName(ServiceStep::FocusChange), "OnApplicationFocus");
    EXPECT_EQ(ServiceBase::StepName(ServiceStep::PauseChange), "OnApplicationPause");
    EXPECT_EQ(ServiceBase::StepName(ServiceStep::Quit), "OnApplicationQuit");
}

TEST(ServiceBase, InstanceIsCreatedOnceAndKept) {
    CountingService& a = ServiceInstance<CountingService>();
    // Counting from the current value keeps the test valid when it is repeated in one process,
    // since the instance and its count persist.
    const int before = a.frames;
    a.OnFrame();
    CountingService& b = ServiceInstance<CountingService>();
    EXPECT_EQ(&a, &b);
    EXPECT_EQ(b.frames, before + 1);
}

} // namespace
