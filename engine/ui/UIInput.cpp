/*
 * Keeps one process-wide queue of input events. The scripted helpers each fill in an event and
 * append it through Push, and Drain hands over the whole batch in push order. Nothing here locks
 * the queue, so pushing and draining must stay on one thread.
 */
#include "engine/ui/UIInput.h"

#include <utility>

namespace engine::ui {

namespace {
// Created on first use, so an event pushed during another file's static initialisation still finds
// a live queue.
std::vector<InputEvent>& Queue() {
    static std::vector<InputEvent> q;
    return q;
}
} // namespace

void UIInput::Push(InputEvent event) { Queue().push_back(std::move(event)); }

std::vector<InputEvent> UIInput::Drain() {
    std::vector<InputEvent> out;
    // The swap empties the queue before the caller handles the batch, so events pushed during that
    // handling wait for the next Drain.
    out.swap(Queue());
    return out;
}

size_t UIInput::Pending() { return Queue().size(); }
void UIInput::Clear() { Queue().clear(); }

void UIInput::Down(Vec2 position, int pointerId, PointerButton button) {
    InputEvent e;
    e.type = InputEventType::PointerDown;
    e.pointerId = pointerId;
    e.button = button;
    e.position = position;
    Push(e);
}

void UIInput::Move(Vec2 position, int pointerId) {
    InputEvent e;
    e.type = InputEventType::PointerMove;
    e.pointerId = pointerId;
    e.position = position;
    Push(e);
}

void UIInput::Up(Vec2 position, int pointerId, PointerButton button) {
    InputEvent e;
    e.type = InputEventType::PointerUp;
    e.pointerId = pointerId;
    e.button = button;
    e.position = position;
    Push(e);
}

void UIInput::Tap(Vec2 position, int pointerId) {
    Down(position, pointerId);
    Up(position, pointerId);
}

void UIInput::Scroll(Vec2 position, Vec2 notches) {
    InputEvent e;
    e.type = InputEventType::Scroll;
    e.position = position;
    e.scroll = notches;
    Push(e);
}

void UIInput::Type(std::string utf8) {
    InputEvent e;
    e.type = InputEventType::Text;
    e.text = std::move(utf8);
    Push(e);
}

void UIInput::Key(EditKey key) {
    InputEvent e;
    e.type = InputEventType::Key;
    e.key = key;
    Push(e);
}

} // namespace engine::ui
