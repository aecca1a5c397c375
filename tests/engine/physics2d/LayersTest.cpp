/*
 * Checks the lookup between layer names and indices in both directions, and the 32-bit masks that
 * LayerMask builds by joining the LayerBit of each name's index.
 */
#include "engine/physics2d/PhysicsLayers.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace engine;

TEST(PhysicsLayers, EveryNameOfTheGameMapsToItsOwnLayer) {
    const char* names[] = {"Default", "Ignore Raycast", "Glass", "Wall", "OrbWhite", "Orb0", "Orb1", "Orb2", "Orb3",
                           "Orb4", "Orb5", "Orb6", "Orb7", "Star", "GlassBody", "Plane"};
    std::set<int> seen;
    for (const char* n : names) {
        const int layer = NameToLayer(n);
        // Fatal, so an unknown name's -1 ends the test here and never enters the set.
        ASSERT_GE(layer, 0) << n;
        ASSERT_LT(layer, kLayerCount) << n;
        EXPECT_TRUE(seen.insert(layer).second) << n << " shares a layer";
        EXPECT_EQ(LayerToName(layer), n);
    }
}

TEST(PhysicsLayers, UnknownAndOutOfRangeGiveNothing) {
    EXPECT_EQ(NameToLayer("glass"), -1);  // names are case-sensitive
    EXPECT_EQ(NameToLayer(""), -1);
    EXPECT_EQ(NameToLayer("Orb8"), -1);
    EXPECT_EQ(LayerToName(-1), "");
    EXPECT_EQ(LayerToName(32), "");
    // NameToLayer's -1 for an unknown name thus turns into an empty mask; a plain 32-bit shift by
    // -1 or 32 would be undefined.
    EXPECT_EQ(LayerBit(-1), 0u);
    EXPECT_EQ(LayerBit(32), 0u);
}

TEST(PhysicsLayers, MaskHasOneBitPerKnownName) {
    // The unknown last name must add no bit, so only three are expected below.
    const uint32_t m = LayerMask("Glass", "Wall", "OrbWhite", "NoSuchLayer");
    EXPECT_EQ(m, LayerBit(NameToLayer("Glass")) | LayerBit(NameToLayer("Wall")) | LayerBit(NameToLayer("OrbWhite")));
    EXPECT_EQ(LayerMask({"Orb3"}), LayerBit(NameToLayer("Orb3")));
    // The full beam mask: glass, wall and the nine collector layers.
    const uint32_t beam = LayerMask("Glass", "Wall", "OrbWhite", "Orb0", "Orb1", "Orb2", "Orb3", "Orb4", "Orb5",
                                    "Orb6", "Orb7");
    // A lower count would mean that a name is unknown or two share a bit.
    EXPECT_EQ(__builtin_popcount(beam), 11);
    EXPECT_EQ(beam & LayerMask("Ignore Raycast", "Star", "Plane", "GlassBody"), 0u);
}
