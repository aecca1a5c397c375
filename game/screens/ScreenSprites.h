// ScreenSprites.h: the screens' pictures drawn in code (white shapes the images tint), beside the
// shipped sprite files ("circle", "ring", "lock"...): "star", "star_outline", "rounded" (a sliced
// panel), "rounded_outline", "bar" (a sliced bar end) and "logo". Added to the sprite library
// under these names.
#pragma once

namespace Solvane {

// Adds every sprite above; again after the library was cleared.
void AddGeneratedScreenSprites();
// Registers the screens' component types (ScreenTypes.cpp). Idempotent.
void RegisterScreenTypes();

} // namespace Solvane
