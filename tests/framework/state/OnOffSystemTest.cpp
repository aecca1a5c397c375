// OnOffSystem: the flag is read from and stored in the prefs store.
#include "framework/state/OnOffSystem.h"

#include "tests/framework/base/BaseSceneFixture.h"
#include "tests/support/TempDir.h"

#include "engine/platform/PrefsStore.h"

using namespace Zantic::Zanlib;

namespace {

// A small component derived from OnOffSystem gives the tests a stored flag with default true and
// counts its change hook. Each test opens the prefs store in a temporary folder before creating
// the component, because the flag is read at creation. Setting the flag then writes to the store
// and runs the hook.
class Music : public OnOffSystem<Music> {
public:
    Music() : OnOffSystem("music_on", true) {}
    int changes = 0;

protected:
    void EnabledChanged() override { ++changes; }
};

class OnOffSystemTest : public basetest::SceneFixture {
protected:
    void SetUp() override {
        SceneFixture::SetUp();
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_ / "prefs").persistent);
    }
    void TearDown() override {
        engine::PrefsStore::Main().Close();
        SceneFixture::TearDown();
    }
    testsupport::TempDir dir_;
};

TEST_F(OnOffSystemTest, StartsWithTheDefaultAndStoresEverySet) {
    auto& obj = World().CreateObject("Music");
    Music& m = obj.AddComponent<Music>();
    EXPECT_TRUE(m.SystemEnabled());
    m.SetSystemEnabled(false);
    EXPECT_FALSE(m.SystemEnabled());
    // The fallback of -1 tells a missing key apart from a stored false, which reads as 0.
    EXPECT_EQ(engine::PrefsStore::Main().GetInt("music_on", -1), 0);
    m.SetSystemEnabled(false);
    EXPECT_EQ(m.changes, 2) << "EnabledChanged runs even without a change";
}

TEST_F(OnOffSystemTest, ReadsTheStoredFlagAtCreation) {
    ZanticPrefs::SetBool("music_on", false);
    ASSERT_TRUE(ZanticPrefs::Save().ok);
    Music& m = World().CreateObject("Music").AddComponent<Music>();
    EXPECT_FALSE(m.SystemEnabled());
    // Taking over the stored flag does not run the hook.
    EXPECT_EQ(m.changes, 0);
}

TEST_F(OnOffSystemTest, SettingTheCurrentValueStillStoresIt) {
    Music& m = World().CreateObject("Music").AddComponent<Music>();
    // Reading the default leaves the store untouched; the key appears with the first set.
    EXPECT_FALSE(ZanticPrefs::HasKey("music_on"));
    m.SetSystemEnabled(true);
    EXPECT_TRUE(ZanticPrefs::HasKey("music_on"));
    EXPECT_EQ(m.changes, 1);
}

} // namespace
