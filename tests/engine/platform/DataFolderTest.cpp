// Data folder: resolution from the environment and the command line, creation modes.
#include "engine/platform/DataFolder.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

#include <sys/stat.h>

using engine::DataFolder;

namespace {

// Sets or unsets an environment variable for the test's life.
class EnvGuard {
public:
    // The old value is copied into a string before the variable changes, because the pointer from
    // getenv may stop being valid once setenv runs. A null value unsets the variable, while ""
    // sets it to an empty text; the cases below need both.
    EnvGuard(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) ::setenv(name, value, 1); else ::unsetenv(name);
    }
    // A variable that was absent before is removed again, not left behind as an empty one.
    ~EnvGuard() { if (old_) ::setenv(name_, old_->c_str(), 1); else ::unsetenv(name_); }
private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

// A null xdg or home means the variable is unset; an expected "" means that no root could be
// found.
struct RootCase { const char* xdg; const char* home; const char* expected; };

TEST(DataFolderTest, DefaultRootFollowsXdgThenHome) {
    const std::vector<RootCase> cases = {
        {"/x/data", "/home/u", "/x/data/solvane"},
        {nullptr, "/home/u", "/home/u/.local/share/solvane"},
        {"", "/home/u", "/home/u/.local/share/solvane"},
        {"relative/path", "/home/u", "/home/u/.local/share/solvane"},  // XDG requires absolute paths
        {nullptr, nullptr, ""},
        {nullptr, "relative/home", ""},  // a relative HOME would write under the working folder
        {"", "", ""},
    };
    for (auto& c : cases) {
        // The guards live for one pass of the loop, so the environment is put back before the next
        // case sets its own.
        EnvGuard x("XDG_DATA_HOME", c.xdg), h("HOME", c.home);
        EXPECT_EQ(DataFolder::DefaultRoot().string(), c.expected) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(DataFolderTest, DataDirArgumentForms) {
    struct Case { std::vector<const char*> argv; std::optional<std::string> expected; };
    // A flag with no value after it gives no folder, and --data-directory must not match just
    // because it begins with --data-dir.
    const std::vector<Case> cases = {
        {{"solvane", "--data-dir", "/d"}, "/d"},
        {{"solvane", "--headless", "--data-dir=/e", "--frames", "3"}, "/e"},
        {{"solvane", "--data-dir"}, std::nullopt},
        {{"solvane", "--data-directory", "/f"}, std::nullopt},
        {{"solvane"}, std::nullopt},
    };
    // The vectors hold no closing null pointer, so the parser has to stop at argc.
    for (auto& c : cases)
        EXPECT_EQ(DataFolder::DataDirArgument(static_cast<int>(c.argv.size()), c.argv.data()), c.expected);
}

TEST(DataFolderTest, OverrideWinsAndPrefsLiveInASubfolder) {
    testsupport::TempDir dir;
    const char* argv[] = {"solvane", "--data-dir", dir.Path().c_str()};
    DataFolder::InitFromArgs(3, argv);
    EXPECT_EQ(DataFolder::Root(), dir.Path());
    EXPECT_EQ(DataFolder::PrefsFolder(), dir.Path() / "prefs");
    // The root is static state that outlives this test, so it is resolved again without the
    // command line.
    DataFolder::Init();
}

TEST(DataFolderTest, EnsureMakesPrivateFoldersAndReportsBadOnes) {
    testsupport::TempDir dir;
    // Neither level exists yet; the parent made on the way must be as private as the last folder,
    // so both modes are checked.
    auto deep = dir / "a" / "b";
    ASSERT_TRUE(DataFolder::Ensure(deep).ok);
    struct stat st{};
    ASSERT_EQ(::stat((dir / "a").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(deep.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    { FILE* f = std::fopen((dir / "file").c_str(), "w"); std::fclose(f); }
    // A regular file stands where a parent folder is needed, so creation must fail with an error
    // text.
    auto r = DataFolder::Ensure(dir / "file" / "x");
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.empty());
    EXPECT_FALSE(DataFolder::Ensure({}).ok);
}

} // namespace

namespace {

// With no root there is nowhere to write: no folder is relative, so nothing lands in the working folder.
TEST(DataFolderTest, NoRootGivesNoFoldersAndEnsureRefusesRelativeOnes) {
    EnvGuard x("XDG_DATA_HOME", nullptr), h("HOME", nullptr);
    DataFolder::Init();
    EXPECT_TRUE(DataFolder::Root().empty());
    EXPECT_TRUE(DataFolder::PrefsFolder().empty());
    // An empty prefs path handed straight to Ensure fails, so callers without a root get a
    // refusal.
    auto none = DataFolder::Ensure(DataFolder::PrefsFolder());
    EXPECT_FALSE(none.ok);
    EXPECT_FALSE(none.exists);
    auto relative = DataFolder::Ensure("prefs");
    EXPECT_FALSE(relative.ok);
    EXPECT_FALSE(relative.exists);
    EXPECT_FALSE(std::filesystem::exists("prefs"));
    DataFolder::Init();
}

TEST(DataFolderTest, EnsureTellsAFolderInTheWayFromAMadeOne) {
    testsupport::TempDir dir;
    auto made = DataFolder::Ensure(dir / "new");
    EXPECT_TRUE(made.ok);
    EXPECT_TRUE(made.exists);
    { FILE* f = std::fopen((dir / "file").c_str(), "w"); std::fclose(f); }
    // exists is false although the path is taken: it speaks of a usable folder, not of just any
    // entry there.
    auto blocked = DataFolder::Ensure(dir / "file");
    EXPECT_FALSE(blocked.ok);
    EXPECT_FALSE(blocked.exists);
}

} // namespace
