// UndoableAction.h: a handle whose first Dispose runs an undo action; later ones do nothing.
// Destroying an undisposed handle does not undo: the holder decides when (or whether) to undo.
#pragma once

#include <functional>

namespace Zantic::Zanlib {

class UndoableAction {
public:
    explicit UndoableAction(std::function<void()> undoAction) : _undoAction(std::move(undoAction)) {}
    UndoableAction(UndoableAction&& o) noexcept : _undoAction(std::move(o._undoAction)) { o._undoAction = nullptr; }
    UndoableAction& operator=(UndoableAction&& o) noexcept {
        _undoAction = std::move(o._undoAction);
        o._undoAction = nullptr;
        return *this;
    }
    UndoableAction(const UndoableAction&) = delete;
    UndoableAction& operator=(const UndoableAction&) = delete;

    // Runs the undo action the first time; later calls do nothing.
    void Dispose();
    // Whether the undo has run (or there was none).
    bool IsDisposed() const { return !_undoAction; }

private:
    std::function<void()> _undoAction;  // cleared once it has run
};

} // namespace Zantic::Zanlib
