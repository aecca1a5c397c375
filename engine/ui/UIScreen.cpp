/*
 * Keeps the UI's screen size in two file-level integers that SetSize holds at 1 or more, so the
 * renderer can divide by them.
 */
#include "engine/ui/UIScreen.h"

#include <algorithm>

namespace engine::ui {

namespace {
int gWidth = UIScreen::kDefaultWidth;
int gHeight = UIScreen::kDefaultHeight;
} // namespace

int UIScreen::Width() { return gWidth; }
int UIScreen::Height() { return gHeight; }

void UIScreen::SetSize(int width, int height) {
    gWidth = std::max(1, width);
    gHeight = std::max(1, height);
}

void UIScreen::Reset() {
    gWidth = kDefaultWidth;
    gHeight = kDefaultHeight;
}

} // namespace engine::ui
