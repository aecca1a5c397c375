// UndoableAction.cpp
#include "framework/base/UndoableAction.h"

namespace Zantic::Zanlib {

void UndoableAction::Dispose() {
    // Cleared before running, so an undo that disposes its own handle does not run twice.
    auto undo = std::move(_undoAction);
    _undoAction = nullptr;
    if (undo) undo();
}

} // namespace Zantic::Zanlib
