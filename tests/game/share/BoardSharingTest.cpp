// Sharing the board and opening shared boards on the real game scene, against a loopback level
// host that stores what is posted to its upload endpoint and serves it back under the content id
// it gave, and a loopback link service.
#include "tests/game/flow/FlowFixture.h"

#include "game/flow/DeepLinkHandlers.h"
#include "game/level/LevelRecords.h"
#include "game/share/BoardSharing.h"
#include "game/share/RecordActions.h"

#include "framework/base/IdentitySettings.h"
#include "framework/device/AppInfo.h"

#include "engine/platform/DeviceInfo.h"
#include "engine/sdk/DeepLinkSdk.h"

#include <fstream>
#include <map>
#include <mutex>
#include <sstream>

namespace sharetest {
namespace {

using Json = nlohmann::ordered_json;
using Solvane::BoardSharing;
using Solvane::RecordItem;
using Solvane::Recording;
using Zantic::Zanlib::IdentitySettings;

// The tests compare whole alert lists with these texts, so they must match the game's wording
// exactly. On opening, kBadLink means the id was refused before a request was sent, and
// kCannotLoad means the host was asked but gave no usable board.
constexpr const char* kShareFailed = "We had a problem creating a shareable link";
constexpr const char* kCannotLoad = "We couldn't load the provided level URL";
constexpr const char* kBadLink = "Couldn't load the requested level";

// The first shipped level's file (server form).
std::string ReadShipped() {
    // A missing file would give an empty string here, and the callers' Json::parse would then
    // throw.
    std::ifstream in(engine::AssetsFolder::Path("levels") / "level_001.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The level host, the upload endpoint and the link service are one loopback server, so a test can
// follow a board from its upload to its reopening and count the requests made on the way.
class BoardSharingTest : public flowtest::FlowFixture {
protected:
    void SetUp() override {
        // The hosts are redirected before the base SetUp, so the game is already pointed at the
        // loopback server when that runs.
        for (const char* host : {"upload", "link", "levels"}) IdentitySettings::SetHost(host, server_.BaseUrl());
        // The level host: boards posted are kept and served in the server form under "b<n>".
        server_.SetHandler([this](const testsupport::RecordedRequest& r) -> std::optional<testsupport::ScriptedReply> {
            // This runs on a server worker thread while LoopbackServer holds its own mutex.
            // Calling server_.Requests() or Enqueue() from here would therefore deadlock; mutex_
            // guards just the fixture's own map and counter.
            std::lock_guard<std::mutex> lock(mutex_);
            if (r.method == "POST" && r.path == BoardSharing::kUploadPath) {
                // Ids start at "b1" for the first upload in each test, and the tests name that id
                // directly.
                const std::string id = "b" + std::to_string(++uploads_);
                boards_[id] = r.body;
                return testsupport::ScriptedReply{200, Json{{"content_id", id}}.dump()};
            }
            if (r.method == "POST" && r.path == "/v1/url") {
                // The link carries the id found in the request, so a share that sent the wrong id
                // would show up in links_.
                const Json body = Json::parse(r.body);
                const std::string cid = body["data"]["ztc_cid"].get<std::string>();
                return testsupport::ScriptedReply{200, Json{{"url", "solvane://open?ztcm_action=lvl&ztc_cid=" + cid}}.dump()};
            }
            // The leading slash is cut off, so "/b1" looks up "b1"; the size check leaves out the
            // bare "/". The stored text is wrapped by joining strings rather than parsed, which
            // keeps the posted board byte for byte.
            if (r.method == "GET" && r.path.size() > 1 && boards_.count(r.path.substr(1)))
                return testsupport::ScriptedReply{200, "{\"content\":" + boards_[r.path.substr(1)] + "}"};
            // With no answer here the server goes on to its routes and then to its default. An id
            // that was never stored therefore ends as the 404 set below.
            return std::nullopt;
        });
        server_.SetDefault({404, ""});
        BoardSharing::OnLinkShared = [this](const std::string& link) { links_.push_back(link); };
        FlowFixture::SetUp();
    }
    void TearDown() override {
        // The callback is static and captures this fixture, so it has to be cleared before the
        // fixture goes away.
        BoardSharing::OnLinkShared = nullptr;
        FlowFixture::TearDown();
        Zantic::Zanlib::AppInfo::ResetForTests();
        IdentitySettings::Reset();
    }

    // Runs a share to its end.
    void Share() {
        // A failed ASSERT leaves only this helper, not the calling test, so the caller's own
        // checks still run after a share that never finished.
        engine::Task<void> sharing = BoardSharing::ShareCurrentLevelFullExperience();
        ASSERT_TRUE(Await(sharing));
        Step(2);
    }
    std::vector<std::string> AlertTexts() {
        // Cases that loop call NativeAlert::Reset first, so the list holds the alerts of that case
        // alone.
        std::vector<std::string> out;
        for (const auto& a : engine::NativeAlert::Shown()) out.push_back(a.message);
        return out;
    }
    bool Alerted(const std::string& text) {
        for (const std::string& t : AlertTexts())
            if (t == text) return true;
        return false;
    }
    // This counts requests that arrived, whatever their reply. uploads_ differs from it: an upload
    // answered by a queued reply never reaches the handler and uses up no id.
    size_t Uploads() const { return server_.RequestsTo(BoardSharing::kUploadPath).size(); }
    int Shares() { return state_->NumOfSharesMade.Value(); }

    testsupport::LoopbackServer server_;
    std::mutex mutex_;
    int uploads_ = 0;
    std::map<std::string, std::string> boards_;
    std::vector<std::string> links_;
};

TEST_F(BoardSharingTest, ASharedBoardOpensAsTheSameBoardWithItsRecording) {
    Solvane::GameConf().deeplink_url = std::string();  // the link service's link is shared
    // The two items differ in their optional parts: the move has raw samples and no ease, the turn
    // has an ease and no raw samples. The round trip must keep both a present and an absent value
    // for each.
    RecordItem move{"3-mirror", 0.5f, 1.25f, "move", {1.5f, -3, 0}, {-2, 3, 0}, std::nullopt, {{0.4f, 1.5f, -3, 0}}, true};
    RecordItem turn{"3-mirror", 2.0f, 0.5f, "rotate", {0, 0, 0}, {0, 0, 315}, std::string("OutQuad"), {}, false};
    Game().currRecording = Recording{move, turn};
    const std::string written = Game().SerializeCurrentLevel();
    Share();
    ASSERT_EQ(Uploads(), 1u);
    const auto upload = server_.RequestsTo(BoardSharing::kUploadPath)[0];
    EXPECT_EQ(upload.body, written);  // the writer's level file, byte for byte
    EXPECT_EQ(upload.Header("Content-Type"), "application/json");
    ASSERT_EQ(links_.size(), 1u);
    EXPECT_EQ(links_[0], "solvane://open?ztcm_action=lvl&ztc_cid=b1");
    EXPECT_EQ(Shares(), 1);
    EXPECT_TRUE(Game().IsInteractive());
    // The first share told the player once; the second goes straight on.
    EXPECT_TRUE(Alerted("Share the levels you create so that other people can play them too"));
    Share();
    // The alerts are not reset between the two shares, so a count still at one shows that the
    // second share raised none.
    EXPECT_EQ(AlertTexts().size(), 1u);
    EXPECT_EQ(Shares(), 2);

    // Opened from its id (another level in play meanwhile), the board is a custom level that
    // writes the same file, recording included.
    engine::Task<void> next = Game().LoadNextLevel(false);
    ASSERT_TRUE(Await(next));
    engine::Task<bool> opened = Game().LoadLevelByContentId("b1");
    ASSERT_TRUE(Await(opened));
    ASSERT_TRUE(opened.Result());
    EXPECT_TRUE(Game().IsCustomLevel());
    EXPECT_EQ(Game().SerializeCurrentLevel(), written);
    ASSERT_TRUE(Game().currRecording.has_value());
    EXPECT_EQ(Game().currRecording->size(), 2u);
    EXPECT_FALSE((*Game().currRecording)[1].hasRaw);
    EXPECT_EQ((*Game().currRecording)[1].ease, std::optional<std::string>("OutQuad"));
}

TEST_F(BoardSharingTest, ChecksBeforeTheUploadStopTheShareWithTheirAlert) {
    // A null alert means the share is expected to go through. The first-share notice may then
    // appear, so the alerts are not compared in that case.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        const char* alert;
        bool uploads;
    };
    // The two limit cases use the same count of 100 and differ in the installer and the AppInfo
    // set-up, which shows that the limit holds in production alone.
    const Case cases[] = {
        {"offline", [] { engine::Reachability::Set(engine::NetworkReachability::NotReachable); },
         "Please connect to the internet to create a shareable link", false},
        {"limit in production",
         [this] {
             state_->NumOfSharesMade = 100;
             engine::DeviceFacts facts = engine::DeviceInfo::Get();
             facts.installerName = "com.android.vending";
             engine::DeviceInfo::Set(facts);
             Zantic::Zanlib::AppInfo::Init("solvane");
         },
         "Can't create additional shareable links", false},
        {"limit outside production", [this] { state_->NumOfSharesMade = 100; }, nullptr, true},
        {"empty board",
         [this] {
             for (engine::SceneObject* p : Game().GetAllGameElements(true)) engine::DestroyImmediate(p);
         },
         "Add elements to the board and share it with friends", false},
    };
    const engine::DeviceFacts device = engine::DeviceInfo::Get();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::NativeAlert::Reset();
        server_.ClearRequests();
        // The count and the notice flag are reset before arrange runs, because arrange may set the
        // count to 100. The count is read after it, so the share that goes through is expected to
        // end at 101.
        state_->NumOfSharesMade = 0;
        state_->ShareNoticeGiven = false;
        c.arrange();
        const int before = Shares();
        Share();
        EXPECT_EQ(Uploads(), c.uploads ? 1u : 0u);
        EXPECT_EQ(Shares(), before + (c.uploads ? 1 : 0));
        if (c.alert) {
            EXPECT_EQ(AlertTexts(), std::vector<std::string>{c.alert});  // the first-share notice never came
            EXPECT_FALSE(state_->ShareNoticeGiven.Value());
        }
        // Everything arrange may have changed is put back for the next case: the network, the
        // device facts, the app info and, through the restart, the pieces destroyed by the
        // empty-board case.
        engine::Reachability::Reset();
        engine::DeviceInfo::Set(device);
        Zantic::Zanlib::AppInfo::ResetForTests();
        engine::Task<void> restart = Game().RestartLevel();
        ASSERT_TRUE(Await(restart));
    }
}

TEST_F(BoardSharingTest, FailedUploadsAndLinksEndInOneAlertAndLeaveTheBoardAsItWas) {
    struct Case {
        const char* name;
        std::string path;
        testsupport::ScriptedReply reply;
    };
    // The path picks the step that fails, the upload or the link request after it. The ids holding
    // "../" or "?" come with status 200, so they must be turned down for their content: put into
    // an address, they would change which resource it names.
    const Case cases[] = {
        {"server error", BoardSharing::kUploadPath, {500, "{}"}},
        {"no content id", BoardSharing::kUploadPath, {200, "{}"}},
        {"empty content id", BoardSharing::kUploadPath, {200, R"({"content_id":""})"}},
        {"content id that is a path", BoardSharing::kUploadPath, {200, R"({"content_id":"../../x"})"}},
        {"content id with a query", BoardSharing::kUploadPath, {200, R"({"content_id":"a?b=c"})"}},
        {"not JSON", BoardSharing::kUploadPath, {200, "<html>"}},
        {"dropped", BoardSharing::kUploadPath, {200, "", "application/json", 0, true}},
        {"link service error", "/v1/url", {500, "{}"}},
        {"link without url", "/v1/url", {200, "{}"}},
    };
    // With the notice marked as given, the failure alert is the only one that may appear.
    state_->ShareNoticeGiven = true;
    const std::string before = Game().SerializeCurrentLevel();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::NativeAlert::Reset();
        links_.clear();
        // A queued reply is used once and comes before the handler. In the link cases the upload
        // is still answered normally by the handler, and only the following /v1/url request gets
        // the failure.
        server_.Enqueue(c.path, c.reply);
        const int shares = Shares();
        Share();
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{kShareFailed});
        EXPECT_TRUE(links_.empty());
        // A link that failed after the upload still counts the upload.
        EXPECT_EQ(Shares(), shares + (c.path == "/v1/url" ? 1 : 0));
        EXPECT_TRUE(Game().IsInteractive());
        EXPECT_EQ(Game().SerializeCurrentLevel(), before);
    }
}

TEST_F(BoardSharingTest, TheLinkTemplateReplacesEveryCid) {
    // The placeholder stands twice, so replacing just the first one would leave "again=CID" in the
    // link and fail the test.
    Solvane::GameConf().deeplink_url = std::string("https://play.example/CID?again=CID");
    state_->ShareNoticeGiven = true;
    Share();
    ASSERT_EQ(links_.size(), 1u);
    EXPECT_EQ(links_[0], "https://play.example/b1?again=b1");
}

TEST_F(BoardSharingTest, BadContentIdsNeverReachTheHost) {
    struct Case {
        std::string cid;
        bool fetched;
        const char* alert;
    };
    // Ids that are not fetched must be refused before any request goes out. "zz9" is well formed
    // but never stored, so it reaches the host and gets the default 404, which changes the alert.
    const std::vector<Case> cases = {
        {"../../etc/passwd", false, kBadLink},
        {"a?b=1", false, kBadLink},
        {"a#b", false, kBadLink},
        {"a%2Fb", false, kBadLink},
        {"a b", false, kBadLink},
        {"", false, kBadLink},
        {std::string(65, 'a'), false, kBadLink},
        {"https://levels.example/x/", false, kBadLink},     // a whole address ending in '/'
        {"https://levels.example/boards/zz9", true, kCannotLoad},  // its last segment, not stored
        {"zz9", true, kCannotLoad},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cid);
        engine::NativeAlert::Reset();
        server_.ClearRequests();
        const std::string before = Game().SerializeCurrentLevel();
        engine::Task<bool> opened = Game().LoadLevelByContentId(c.cid);
        ASSERT_TRUE(Await(opened));
        EXPECT_FALSE(opened.Result());
        // The whole address is expected here too as "/zz9": only its last segment is used, and the
        // request goes to the configured levels host instead of the host named in the address.
        EXPECT_EQ(server_.RequestsTo("/zz9").size(), c.fetched ? 1u : 0u);
        if (!c.fetched) {
            EXPECT_TRUE(server_.Requests().empty());
        }
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{c.alert});
        EXPECT_EQ(Game().SerializeCurrentLevel(), before);  // the level in play stays
        EXPECT_FALSE(Game().IsCustomLevel());
        EXPECT_TRUE(Game().IsInteractive());
    }
}

TEST_F(BoardSharingTest, OversizedAndUnreadableBoardsAreRefusedOnBothSides) {
    // A download: a reply beyond the level-file limit, a board of too many pieces, a colour out of range.
    Json many = Json::parse(ReadShipped());
    // The loop below stops at kMaxLevelItems + 1 pieces, one past the limit. The copies are of a
    // shipped piece, so the number of pieces is the only thing wrong.
    Json& items = many["content"]["level_data"]["items"];
    while (items.size() <= Solvane::kMaxLevelItems) items.push_back(items[2]);
    Json badColour = Json::parse(ReadShipped());
    // Only this one field differs from the shipped level, so a refusal can be put down to the
    // colour.
    badColour["content"]["level_data"]["items"][0]["color_id"] = 9;
    struct Case {
        const char* name;
        std::string body;
    };
    // The first body is the limit plus 18 bytes long: 16 extra spaces and the two braces.
    const Case cases[] = {
        {"larger than a level file", std::string(Solvane::kMaxLevelFileBytes + 16, ' ') + "{}"},
        {"too many pieces", many.dump()},
        {"colour out of range", badColour.dump()},
        {"not a board", R"({"content": 3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::NativeAlert::Reset();
        // "big1" is not among the stored boards, so the handler passes and this route answers.
        // Setting it again replaces the body of the case before.
        server_.Route("/big1", {200, c.body});
        const std::string before = Game().SerializeCurrentLevel();
        engine::Task<bool> opened = Game().LoadLevelByContentId("big1");
        ASSERT_TRUE(Await(opened));
        EXPECT_FALSE(opened.Result());
        EXPECT_EQ(AlertTexts(), std::vector<std::string>{kCannotLoad});
        EXPECT_EQ(Game().SerializeCurrentLevel(), before);
    }

    // An upload: a board whose level file would be larger than any reader takes is never sent.
    RecordItem huge{"3-mirror", 0, 1, "move", {0, 0, 0}, {1, 1, 0}, std::nullopt, {}, true};
    // Long decimals make each sample take many characters, and three moves with kMaxRawSamples
    // samples each take the written file over its limit. The share must then stop with the failure
    // alert and leave the share count at 0.
    huge.raw.assign(Solvane::kMaxRawSamples, {0.123456f, 1.234567f, -2.345678f, 3.456789f});
    Game().currRecording = Recording(3, huge);
    state_->ShareNoticeGiven = true;
    engine::NativeAlert::Reset();
    Share();
    EXPECT_EQ(Uploads(), 0u);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{kShareFailed});
    EXPECT_EQ(Shares(), 0);
}

TEST_F(BoardSharingTest, TheShippedLinkTemplateMakesLinksTheProgramOpens) {
    state_->ShareNoticeGiven = true;
    Share();
    ASSERT_EQ(links_.size(), 1u);
    // The template is left as configured here, so the link written by the share is read back by
    // the SDK's own parser. Changing a key name on one side only breaks this test.
    const auto answer = engine::DeepLinkSdk::AnswerForUrl(links_[0]);
    // Copied into a map for lookup by key; a missing key gives an empty string, which fails the
    // comparison.
    std::map<std::string, std::string> meta(answer.first.customMetadata.begin(), answer.first.customMetadata.end());
    EXPECT_EQ(meta["ztcm_action"], "lvl");
    EXPECT_EQ(meta["ztc_cid"], "b1");
}

TEST_F(BoardSharingTest, ALinkOpensItsBoardThroughTheHandler) {
    state_->ShareNoticeGiven = true;
    Share();
    ASSERT_EQ(links_.size(), 1u);
    Zantic::Zanlib::DeepLinkCallData link;
    link.action = "lvl";
    // The handler takes the id under "cid", while the link's own query spells it "ztc_cid".
    link.props = {{"cid", "b1"}};
    Solvane::GameDeepLinks::SharedBoardHandler(link);
    // The handler gives nothing to await, so frames are pumped until the board is in play and the
    // transitions have finished too.
    ASSERT_TRUE(PumpUntil([&] { return Game().IsCustomLevel() && Game().TransitionsPending() == 0; }));
    EXPECT_EQ(server_.RequestsTo("/b1").size(), 1u);

    engine::NativeAlert::Reset();
    // Without an id the alert must be there as soon as the handler returns, as no frame is stepped
    // before the check.
    link.props = {{"board", "b1"}};  // no cid
    Solvane::GameDeepLinks::SharedBoardHandler(link);
    EXPECT_EQ(AlertTexts(), std::vector<std::string>{kBadLink});
}

TEST_F(BoardSharingTest, SteppedPanelActionsParseOrAreRefused) {
    struct Case {
        const char* text;
        bool ok;
        size_t steps;
    };
    // A script is a comma-separated list of number:action pairs, and steps is the number of pairs.
    // One bad part refuses the whole text: "10:play," fails on its empty last entry although the
    // first is good. The step count is compared only for texts that parse.
    const Case cases[] = {{"100:record,300:stop,320:play,400:share,500:share-board", true, 5},
                          {"0:play", true, 1},
                          {"", false, 0},
                          {"100", false, 0},
                          {"-1:play", false, 0},
                          {"x:play", false, 0},
                          {"10:jump", false, 0},
                          {"10:play,", false, 0},
                          {"10 :play", false, 0}};
    for (const Case& c : cases) {
        auto parsed = Solvane::RecordActions::ParseSteps(c.text);
        EXPECT_EQ(static_cast<bool>(parsed), c.ok) << c.text;
        if (parsed) {
            EXPECT_EQ(parsed.Value().size(), c.steps) << c.text;
        }
    }
}

} // namespace
} // namespace sharetest
