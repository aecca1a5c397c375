// UndoableAction runs its undo on the first disposal only.
#include "framework/base/UndoableAction.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;

namespace {

// Counts how often the undo runs when a handle is disposed, moved, dropped or disposed from within
// its own undo.
TEST(UndoableAction, DisposesOnce) {
    int runs = 0;
    UndoableAction action([&] { ++runs; });
    EXPECT_FALSE(action.IsDisposed());
    action.Dispose();
    action.Dispose();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(action.IsDisposed());
}

TEST(UndoableAction, MovedHandleCarriesTheUndoAndDestructionDoesNotUndo) {
    int runs = 0;
    {
        UndoableAction first([&] { ++runs; });
        UndoableAction second(std::move(first));
        // The undo now belongs to second, so disposing the moved-from handle must do nothing.
        first.Dispose();
        EXPECT_EQ(runs, 0);
        second.Dispose();
        EXPECT_EQ(runs, 1);
        UndoableAction dropped([&] { ++runs; });
    }
    EXPECT_EQ(runs, 1);
}

TEST(UndoableAction, UndoThatDisposesItsOwnHandleRunsOnce) {
    int runs = 0;
    UndoableAction* self = nullptr;
    // The handle must count as disposed before its undo runs; otherwise this inner call would
    // recurse without end.
    UndoableAction action([&] { ++runs; self->Dispose(); });
    self = &action;
    action.Dispose();
    EXPECT_EQ(runs, 1);
}

} // namespace
