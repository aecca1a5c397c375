// EasyRemoteFileTest.cpp: look-up order (storage, resource, nick), the fetch policies against
// the loopback server, the pre-fetch's storage opt-in and the name checks.
#include "framework/base/AsyncUtils.h"
#include "framework/state/EasyRemoteFile.h"
#include "framework/state/StorageUtils.h"
#include "framework/state/TextResources.h"
#include "tests/framework/base/BaseTestSupport.h"
#include "tests/framework/state/ConfigTestSupport.h"
#include "tests/framework/state/StateTestSupport.h"
#include "tests/support/LoopbackServer.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zantic::Zanlib;
using configtest::EventRecorder;
using testsupport::LoopbackServer;

namespace {

// Each test plants text in a temporary data folder, in a resource folder or on a loopback server
// route, then checks the content EasyRemoteFile returns and what Source() reports. SetUp points
// both static roots into the test's own folder and resets the main scheduler before AsyncUtils
// attaches to it. Replies are handed over while frames are pumped, so a test pumps a task, or
// waits for a visible effect, before it reads the result. Name checks need no server: they run in
// the constructor and in SetFilename.
class EasyRemoteFileTest : public statetest::PrefsFixture {
protected:
    void SetUp() override {
        PrefsFixture::SetUp();
        engine::Scheduler::Main().Reset();
        AsyncUtils::InitOnMainThread();
        std::filesystem::create_directories(dir_ / "data");
        // An ofstream creates no folders, so without this one Resource("json_levels/...") would
        // write nothing and report no error.
        std::filesystem::create_directories(dir_ / "res" / "json_levels");
        StorageUtils::SetDataPath(dir_ / "data");
        TextResources::SetRoot(dir_ / "res");
    }
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // next look-up. The name is used as given, with no ending added.
    void Resource(const std::string& name, const std::string& text) { std::ofstream(dir_ / "res" / name) << text; }
    std::string Url(const std::string& path) { return server_.BaseUrl() + path; }

    // The test framework builds a new fixture object for each test, so routes and recorded
    // requests do not carry over.
    LoopbackServer server_;
    EventRecorder events_;
};

} // namespace

TEST_F(EasyRemoteFileTest, ObjNameDropsTheEndingAndTakesTheFolder) {
    EasyRemoteFile f("level_7.json", "", FetchType::OnAccess, "json_levels", "b");
    EXPECT_EQ(f.ObjName(), "json_levels/level_7");
    // Only the last ending goes: a.b.json becomes a.b, not a.
    EXPECT_EQ(EasyRemoteFile("a.b.json", "").ObjName(), "a.b");
    EXPECT_EQ(EasyRemoteFile("plain", "").ObjName(), "plain");
}

TEST_F(EasyRemoteFileTest, LookUpOrderIsStorageThenResourceThenNick) {
    EasyRemoteFile f("lvl.json", "", FetchType::OnAccess, "json_levels", "alt");
    // The same object is asked again after each file is added below, so a look-up must read the
    // current files and not remember an earlier miss.
    EXPECT_EQ(f.TryGetContentSync(), std::nullopt);
    EXPECT_EQ(f.Source(), "none");

    // The nick file is the object name plus a dash and the nick: json_levels/lvl with alt gives
    // json_levels/lvl-alt. Source() says "resources" for it as well, so only the content tells the
    // two apart.
    Resource("json_levels/lvl-alt", "nick");
    EXPECT_EQ(f.TryGetContentSync(), std::optional<std::string>("nick"));
    EXPECT_EQ(f.Source(), "resources");

    Resource("json_levels/lvl", "shipped");
    EXPECT_EQ(f.TryGetContentSync(), std::optional<std::string>("shipped"));

    // The storage copy is one file directly in the data folder and wins over both.
    StorageUtils::SaveStringSync("{\"stored\":1}", "json_levels/lvl");
    // Storage turns the slash of the object name into an underscore and adds .json.
    EXPECT_TRUE(std::filesystem::exists(dir_ / "data" / "json_levels_lvl.json"));
    auto async = f.TryGetContentAsync();
    ASSERT_TRUE(basetest::Pump(async));
    EXPECT_EQ(async.Result(), std::optional<std::string>("{\"stored\":1}"));
    EXPECT_EQ(f.Source(), "storage");
}

TEST_F(EasyRemoteFileTest, OnAccessFetchesWhenNothingIsLocalAndStoresNothing) {
    server_.Route("/levels/lvl.json", {200, "{\"remote\":true}"});
    EasyRemoteFile f("lvl.json", Url("/levels/lvl.json"), FetchType::OnAccess, "json_levels");
    auto t = f.GetContentAsyncWithRemoteFetchIfMissing();
    ASSERT_TRUE(basetest::Pump(t));
    EXPECT_EQ(t.Result(), std::optional<std::string>("{\"remote\":true}"));
    EXPECT_EQ(f.Source(), "remote");
    EXPECT_FALSE(std::filesystem::exists(dir_ / "data" / "json_levels_lvl.json"));

    // Something local: no request at all.
    Resource("json_levels/lvl", "shipped");
    // The first fetch is already in the request list; without this the empty check below would
    // fail.
    server_.ClearRequests();
    auto again = f.GetContentAsyncWithRemoteFetchIfMissing();
    ASSERT_TRUE(basetest::Pump(again));
    EXPECT_EQ(again.Result(), std::optional<std::string>("shipped"));
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(EasyRemoteFileTest, FailedRemoteReadFaultsTheTaskForTheCaller) {
    server_.Route("/levels/gone.json", {500, "down"});
    EasyRemoteFile f("gone.json", Url("/levels/gone.json"), FetchType::OnAccess);
    auto t = f.GetContentAsyncWithRemoteFetchIfMissing();
    ASSERT_TRUE(basetest::Pump(t));
    // A true Pump means the task ended, not that it succeeded, so the fault is checked on its own.
    EXPECT_TRUE(t.IsFaulted());
    EXPECT_EQ(f.Source(), "none");
    auto direct = f.Fetch();
    ASSERT_TRUE(basetest::Pump(direct));
    EXPECT_TRUE(direct.IsFaulted());
}

TEST_F(EasyRemoteFileTest, EmptyUrlMeansNeverAndNoRequest) {
    EasyRemoteFile f("lvl.json", "", FetchType::PreFetch, "json_levels");
    // The requested PreFetch is replaced by Never because there is no URL to read from.
    EXPECT_EQ(f.GetFetchType(), FetchType::Never);
    auto t = f.GetContentAsyncWithRemoteFetchIfMissing();
    ASSERT_TRUE(basetest::Pump(t));
    EXPECT_EQ(t.Result(), std::nullopt);
    EXPECT_TRUE(server_.Requests().empty());
}

TEST_F(EasyRemoteFileTest, PreFetchStoresOnlyWhenAHandlerAsks) {
    server_.Route("/p/a.json", {200, "text-a"});
    // The order matters, since both passes share the data folder: with true first, the false pass
    // would find the stored file and fail.
    for (bool keep : {false, true}) {
        std::vector<std::string> seen;
        // The reply reaches the main thread on a later frame, so subscribing after creation is in time.
        EasyRemoteFile f("a.json", Url("/p/a.json"), FetchType::PreFetch, "json_levels");
        f.SubscribeRemoteContentFetched([&, keep](ContentUpdatedEventArgs& a) {
            seen.push_back(a.Content);
            // The flag starts false for each reply. The handler gets the arguments by reference,
            // and the fetch reads its answer after the handler returns.
            EXPECT_FALSE(a.SaveToStorage);
            a.SaveToStorage = keep;
        });
        ASSERT_TRUE(basetest::PumpUntil([&] { return !seen.empty(); }));
        EXPECT_EQ(seen, std::vector<std::string>{"text-a"});
        // No frame is pumped between the handler and these checks, so storing must be finished
        // when that pump returns.
        EXPECT_EQ(f.Source(), keep ? "remote" : "none");
        EXPECT_EQ(std::filesystem::exists(dir_ / "data" / "json_levels_a.json"), keep);
    }
    EXPECT_EQ(configtest::ReadFile(dir_ / "data" / "json_levels_a.json"), "text-a"); // raw, not quoted
}

TEST_F(EasyRemoteFileTest, FailedPreFetchIsReportedAndChangesNothing) {
    server_.Route("/p/x.json", {404, ""});
    EasyRemoteFile f("x.json", Url("/p/x.json"), FetchType::PreFetch);
    // Nobody holds a pre-fetch's task, so the recorded event is how its failure shows.
    ASSERT_TRUE(basetest::PumpUntil([&] { return events_.Has("ex.EasyRemoteFile.Fetch"); }));
    EXPECT_EQ(f.Source(), "none");
}

TEST_F(EasyRemoteFileTest, DroppingTheFileDuringItsPreFetchIsSafe) {
    server_.Route("/p/slow.json", {200, "late", "application/json", 100});
    {
        // No frame is pumped inside this block, so the reply cannot be handled before f is
        // destroyed. The fetch must keep what it needs, including the handler, alive by itself.
        EasyRemoteFile f("slow.json", Url("/p/slow.json"), FetchType::PreFetch);
        f.SubscribeRemoteContentFetched([](ContentUpdatedEventArgs& a) { a.SaveToStorage = true; });
    }
    ASSERT_TRUE(server_.WaitForRequests(1, 5000));
    // A pre-fetch stores nothing unless asked, so the file appearing proves that the handler ran
    // after f was gone.
    ASSERT_TRUE(basetest::PumpUntil([&] { return std::filesystem::exists(dir_ / "data" / "slow.json"); }));
}

TEST_F(EasyRemoteFileTest, OutsideNamesAreCheckedBeforeTheyBecomePaths) {
    struct Case {
        const char* filename;
        const char* folder;
        const char* nick;
        bool ok;
    };
    // The table below keeps a pointer into this string, so it must outlive the loop.
    const std::string longFolder(65, 'f');
    // Dots may separate parts of a file name, as in A-b_c.9.json, but may not be doubled, and a
    // bare ending is refused. A folder takes no dot: json.levels fails.
    const Case cases[] = {
        {"level_1.json", "json_levels", "", true},
        {"A-b_c.9.json", "", "nick-1", true},
        {"../secret.json", "", "", false},
        {"a..json", "", "", false},
        {"/etc/passwd", "", "", false},
        {"sub/level.json", "", "", false},
        {"a b.json", "", "", false},
        {".json", "", "", false},
        {"", "", "", false},
        {"ok.json", "../up", "", false},
        {"ok.json", "json.levels", "", false},
        {"ok.json", "", "n/ick", false},
        {"ok.json", longFolder.c_str(), "", false},
    };
    for (const auto& c : cases) {
        auto make = [&] { EasyRemoteFile f(c.filename, "", FetchType::Never, c.folder, c.nick); };
        if (c.ok) EXPECT_NO_THROW(make()) << c.filename << " " << c.folder << " " << c.nick;
        else EXPECT_THROW(make(), std::invalid_argument) << c.filename << " " << c.folder << " " << c.nick;
    }
    EXPECT_TRUE(EasyRemoteFile::IsValidLevelFileName(std::string(128, 'a')));
    EXPECT_FALSE(EasyRemoteFile::IsValidLevelFileName(std::string(129, 'a')));
    EXPECT_TRUE(EasyRemoteFile::IsValidContentId(std::string(64, 'a')));

    EasyRemoteFile f("ok.json", "");
    EXPECT_THROW(f.SetFilename("../x"), std::invalid_argument);
    // A refused name leaves the old one in place, so the check comes before the assignment.
    EXPECT_EQ(f.ObjName(), "ok");

    // Each part is encoded separately, so the slash in c/d becomes %2F and adds no path level.
    // Encoding would leave ".." unchanged, hence the refusal below.
    EXPECT_EQ(EasyRemoteFile::BuildUrl("https://h/x", {"a b", "c/d", "e.json"}), "https://h/x/a%20b/c%2Fd/e.json");
    EXPECT_THROW(EasyRemoteFile::BuildUrl("https://h", {".."}), std::invalid_argument);
}
