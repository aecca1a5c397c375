// AppInfoTest.cpp: identity, host id, version threshold, OS and device-type tables, settings.
#include "framework/base/IdentitySettings.h"
#include "framework/device/AppInfo.h"
#include "framework/device/AppInfoFields.h"
#include "framework/device/OSUtils.h"

#include "engine/async/Assert.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/PrefsStore.h"
#include "framework/state/ZanticPrefs.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>

using namespace Zantic::Zanlib;

namespace {

class AppInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEchoToStderr(false);
        // Stored values such as the host id and the earliest version go through this store, so
        // set-up stops here if it did not open as a persistent one.
        ASSERT_TRUE(engine::PrefsStore::Main().Open(dir_ / "prefs").persistent);
        AppInfo::ResetForTests();
        engine::DeviceInfo::Reset();
        engine::Application::SetVersion("14.60");
    }
    void TearDown() override {
        engine::PrefsStore::Main().Close();
        engine::DeviceInfo::Reset();
        AppInfo::ResetForTests();
        engine::Log::SetEchoToStderr(true);
    }
    // Copies the current device facts and changes only the installer, so the remaining facts keep
    // their values.
    static void SetInstaller(const std::string& name) {
        engine::DeviceFacts f = engine::DeviceInfo::Get();
        f.installerName = name;
        engine::DeviceInfo::Set(f);
    }
    testsupport::TempDir dir_;
};

// Two separate rules are checked: an empty installer or the package installer means dev, while
// another installer means production. An unknown store is therefore production without being an
// allowed store.
TEST_F(AppInfoTest, EnvironmentFollowsTheInstaller) {
    struct Case {
        const char* installer;
        const char* env;
        bool allowedStore;
    } cases[] = {{"", "dev", false},
                 {"com.google.android.packageinstaller", "dev", false},
                 {"com.android.vending", "production", true},
                 {"com.other.store", "production", false}};
    for (auto c : cases) {
        SetInstaller(c.installer);
        // Init runs again for each row, after the installer is set, so that the row's installer is
        // the one it works from.
        AppInfo::Init("solvane");
        EXPECT_EQ(AppInfo::env(), c.env) << c.installer;
        EXPECT_EQ(AppInfo::IsFromAllowedAppStore(), c.allowedStore) << c.installer;
        EXPECT_EQ(AppInfo::component(), "game");
        EXPECT_EQ(AppInfo::system_name, "solvane");
    }
}

TEST_F(AppInfoTest, VersionThresholdComparesDecimalNumbers) {
    struct Case {
        const char* earliest;
        bool atLeast;
    } cases[] = {{"14.6", true}, {"14.52", true}, {"14.5", false}, {"14.100", false}, {"15", true}, {"abc", false}};
    for (auto c : cases) {
        ZanticPrefs::SetString("game.earliest_version", std::string(c.earliest));
        EXPECT_EQ(AppInfo::InstallVersionIsAtLeast("14.52"), c.atLeast) << c.earliest;
    }
    // Empty: the app's own version decides.
    ZanticPrefs::SetString("game.earliest_version", std::string(""));
    engine::Application::SetVersion("14.60");
    EXPECT_TRUE(AppInfo::InstallVersionIsAtLeast("14.52"));
    engine::Application::SetVersion("14.1");
    EXPECT_FALSE(AppInfo::InstallVersionIsAtLeast("14.52"));
}

TEST_F(AppInfoTest, HostIdIsStoredOnceAndDashCountsAsUnset) {
    // The app version 14.60 is at or above this threshold, so the first Init makes a random id
    // rather than a device-based one.
    AppInfo::first_app_ver_with_guid_as_hostname = "14.52";
    AppInfo::Init("solvane");
    std::string first = AppInfo::hostname();
    // The pattern is that of a random UUID: the third group starts with the version digit 4, and
    // the fourth with one of 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(first, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << first;
    // A second Init would produce a different random id, so an equal value proves that the stored
    // one was reused.
    AppInfo::Init("solvane");
    EXPECT_EQ(AppInfo::hostname(), first);
    // A dash is present in the store but counts as no id, which forces Init to choose again, this
    // time for version 14.1, below the threshold.
    ZanticPrefs::SetString("hostname", std::string("-"));
    engine::Application::SetVersion("14.1"); // an old install gets the device-based id
    AppInfo::Init("solvane");
    engine::DeviceFacts f = engine::DeviceInfo::Get();
    EXPECT_EQ(AppInfo::hostname(), f.deviceCategory + "__" + f.deviceModel + "__" + f.deviceUniqueIdentifier);
    // The run id carries the host id after a double underscore, so it has to be built from the
    // host id that this Init chose.
    EXPECT_NE(AppInfo::run_id().find("__" + AppInfo::hostname()), std::string::npos);
}

// Each row gives a raw system description and the expected family and major version. Both iOS
// spellings map to the same family, and only the leading number is kept, so 10.15.7 gives 10. An
// unrecognised system becomes Other, with the whole description in place of the major version.
TEST(OSUtils, OsDescriptionsTable) {
    struct Case {
        const char* description;
        const char* name;
        const char* major;
    } cases[] = {
        {"Android OS 10 / API-29 (QKQ1.190910.002)", "Android OS", "10"},
        {"iOS 14.2", "iPhone OS", "14"},
        {"iPhone OS 14.2", "iPhone OS", "14"},
        {"Windows 10  (10.0.0) 64bit", "Windows", "10"},
        {"Mac OS X 10.15.7", "Mac OS", "10"},
        {"Linux 6.1 Debian GNU/Linux 12 x86_64", "Other", "Linux 6.1 Debian GNU/Linux 12 x86_64"},
    };
    for (auto c : cases) {
        auto [name, major] = OSUtils::ParseOsDescription(c.description);
        EXPECT_EQ(name, c.name) << c.description;
        EXPECT_EQ(major, c.major) << c.description;
    }
}

TEST(OSUtils, DeviceTypeFromScreenSizeAndDensity) {
    // The diagonal is 2560 pixels, and at 264 per inch that is about 9.7 inches with a ratio of
    // 1.33, hence a tablet.
    EXPECT_EQ(OSUtils::ClassifyScreen(2048, 1536, 264), OSUtils::DeviceType::Tablet);
    // At 100 pixels per inch this screen measures about 26 inches, so size alone would not make it
    // a phone; the long shape decides.
    EXPECT_EQ(OSUtils::ClassifyScreen(2400, 1080, 100), OSUtils::DeviceType::Phone);  // ratio 2
    EXPECT_EQ(OSUtils::ClassifyScreen(1280, 800, 320), OSUtils::DeviceType::Phone);   // 4.7 inches
    // Without a density or a width there is no physical size to work from, so the answer is
    // Unknown rather than a guess.
    EXPECT_EQ(OSUtils::ClassifyScreen(1280, 800, 0), OSUtils::DeviceType::Unknown);
    EXPECT_EQ(OSUtils::ClassifyScreen(0, 800, 160), OSUtils::DeviceType::Unknown);
    EXPECT_STREQ(DeviceTypeName(OSUtils::DeviceType::Tablet), "Tablet");
}

TEST(OSUtils, NotchOnlyOnIphoneWithAShortSafeArea) {
    engine::DeviceFacts f = engine::DeviceInfo::ReadFromMachine();
    // The same short safe area is used for both halves of the test, so the platform is the only
    // thing that changes the answer.
    f.safeArea = {0, 0, 540, 900};
    engine::DeviceInfo::Set(f);
    EXPECT_FALSE(UIUtils::HasiOSNotch());
    f.platform = engine::RuntimePlatform::IPhone;
    engine::DeviceInfo::Set(f);
    EXPECT_TRUE(UIUtils::HasiOSNotch());
    EXPECT_EQ(OSUtils::GetPlatform(), "ios");
    // This test has no fixture, so it must put the global device facts back itself.
    engine::DeviceInfo::Reset();
}

// ---- Identity settings and secrets ----

TEST(IdentitySettings, ShippedFileHasOnlyPlaceholderHostsAndNoSecrets) {
    IdentitySettings::Reset();
    auto r = IdentitySettings::Load();
    ASSERT_TRUE(r.ok) << r.file << ": " << r.error;
    // The invalid top-level domain is reserved and does not resolve, so a host of this form cannot
    // reach a real server.
    std::regex form("https://[a-z0-9.-]+\\.invalid:[0-9]+");
    for (const char* h : {"config", "logging", "geo", "levels", "upload", "link", "bandit"}) {
        EXPECT_TRUE(std::regex_match(IdentitySettings::Host(h), form)) << h << " = " << IdentitySettings::Host(h);
    }
    EXPECT_EQ(IdentitySettings::Text("first_app_ver_with_guid_as_hostname"), "14.52");
    // The file is read again as raw text because the check is about what is written in it, not
    // about what the loader keeps.
    std::ifstream in(r.file);
    std::string text((std::istreambuf_iterator<char>(in)), {});
    // A key followed by a colon would mean a value is assigned. A bare name in the list of secrets
    // has no colon after it and passes.
    EXPECT_EQ(text.find("appKey_ios\":"), std::string::npos) << "secrets must not have values in the repository";
    IdentitySettings::Reset();
}

TEST(IdentitySettings, SecretsComeFromTheEnvironmentThenTheUntrackedFile) {
    testsupport::TempDir dir;
    {
        std::ofstream out(dir / "secrets.env");
        // Covers the accepted line forms: a comment, spaces and quotes around the value, a plain
        // pair and a blank line. The last line has no equals sign and must not spoil the entries
        // before it.
        out << "# placeholders\nironsource_appKey_ios = \"0a1b2c3d\"\nadjust_app_token=abcdefabcdef\n\nbad line\n";
    }
    IdentitySettings::Reset();
    IdentitySettings::UseSecretsFile(dir / "secrets.env");
    EXPECT_EQ(IdentitySettings::Secret("ironsource_appKey_ios"), "0a1b2c3d");
    EXPECT_EQ(IdentitySettings::Secret("adjust_app_token"), "abcdefabcdef");
    EXPECT_EQ(IdentitySettings::Secret("branch_live_key"), "");  // set in neither place
    ::setenv("SOLVANE_ADJUST_APP_TOKEN", "fromenvironment", 1);
    // The variable name is the secret's name in upper case behind a SOLVANE_ prefix. It wins even
    // though the file's value was already read above, so an earlier answer must not hide the
    // environment.
    EXPECT_EQ(IdentitySettings::Secret("adjust_app_token"), "fromenvironment");
    ::unsetenv("SOLVANE_ADJUST_APP_TOKEN");
    // Copies the secrets into the static AppInfo fields, which is why AppInfo has to be reset at
    // the end as well.
    AppInfo::ApplyIdentity();
    EXPECT_EQ(AppInfo::ironsource_appKey_ios, "0a1b2c3d");
    IdentitySettings::Reset();
    AppInfo::ResetForTests();
}

} // namespace

// The secrets the identity file lists are exactly those the program reads.
TEST(IdentitySettings, TheShippedSecretListNamesTheSecretsTheCodeReads) {
    // The test needs this variable to point at the assets directory, and fails instead of skipping
    // when it is missing or empty.
    const char* assets = std::getenv("SOLVANE_ASSETS");
    ASSERT_TRUE(assets && *assets);
    std::ifstream in(std::filesystem::path(assets) / "identity.json");
    const nlohmann::json identity = nlohmann::json::parse(in);
    // Sets make the comparison independent of order, and a name missing on either side makes it
    // fail.
    std::set<std::string> listed, declared;
    for (const auto& s : identity.at("secrets")) listed.insert(s.get<std::string>());
    for (const char* s : IdentitySettings::kSecretNames) declared.insert(s);
    EXPECT_EQ(listed, declared);
// The list macro applies this check to each secret that has an AppInfo field, so a field added
// without a declared name fails here with that name in the message.
#define APPINFOTEST_SECRET(n) EXPECT_TRUE(IdentitySettings::IsDeclaredSecret(#n)) << #n;
    ZAN_APPINFO_SECRETS(APPINFOTEST_SECRET)
#undef APPINFOTEST_SECRET
}

TEST(IdentitySettingsDeathTest, ReadingAnUndeclaredSecretIsABug) {
    // With contract checks compiled out the call would not abort, so the death test has nothing to
    // observe and is skipped.
    if (!engine::kAssertsEnabled) GTEST_SKIP() << "contract checks are off in this build";
    // The second argument is matched against the dying process's error output, so the message has
    // to mention the list where a new name belongs.
    EXPECT_DEATH((void)IdentitySettings::Secret("branch_key"), "kSecretNames");
}
