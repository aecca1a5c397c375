// The level rating prompt (texts by rate_level_text, the screen-ratio rule, verdicts with and
// without comments, blank comments) and the app rating dialog (stars by touch and drag, the
// good and bad texts, the action table, one star event per release), through taps and drags; the
// store review's request through that dialog, on Android before the next level and on iOS when
// a level becomes ready; the HUD's rate-us button reported as seen.
#include "tests/game/menus/MenuFixture.h"

#include "game/menus/RatingScreens.h"
#include "game/screens/GameHud.h"

#include "framework/base/DebugX.h"
#include "framework/boot/StandardServices.h"
#include "framework/state/RCBase.h"
#include "framework/state/RemoteConfig.h"
#include "framework/ui/StoreReviewSystem.h"
#include "framework/ui/UIHooks.h"

#include "engine/core/SceneLoader.h"
#include "engine/platform/ReviewPrompt.h"
#include "engine/platform/AssetsFolder.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/ui/InputField.h"

namespace screenstest {
namespace {

using Solvane::LikeBtn;
using Solvane::RateThisLevel;
using Solvane::RatingDialogCanvas;
using RatingUserAction = Zantic::Zanlib::RatingUserAction;

class RatingTest : public MenuFixture {
protected:
    // A fresh prompt, made with the configuration as it is now (its creation step reads it).
    RateThisLevel& MakePrompt() {
        engine::SceneObject& o = engine::SceneLoader::InstantiateTemplate(engine::AssetsFolder::Path("ui/screens/RateLevelCanvas.json"));
        o.SetActive(true);
        Step();
        return *o.GetComponent<RateThisLevel>();
    }
    RatingDialogCanvas& MakeDialog() {
        engine::SceneObject& o = engine::SceneLoader::InstantiateTemplate(engine::AssetsFolder::Path("ui/screens/RatingDialogCanvas.json"));
        o.SetActive(true);
        Settle(20);
        return *o.GetComponent<RatingDialogCanvas>();
    }
    static engine::Vec2 At(const engine::Ref<engine::SceneObject>& o) { return CentreOf(*o.Get()); }
    // The run's configuration loader with the shipped settings (no remote ones), which the store
    // review reads.
    void UseShippedSettings() {
        server_.Route("/config", testsupport::ScriptedReply{403, "{}"});
        Zantic::Zanlib::RemoteConfigBase::ResetProcessState();
        Zantic::Zanlib::TextResources::SetPlatform("android");
        Zantic::Zanlib::RemoteConfigOptions o;
        o.configUri = server_.BaseUrl() + "/config";
        o.mabRootUrl = server_.BaseUrl() + "/";
        o.hostname = "host-1";
        o.env = "test";
        o.appVersion = "1.2.0";
        loader_ = std::make_unique<Zantic::Zanlib::RemoteConfig<Solvane::Config>>(o);
        Zantic::Zanlib::RCBase::Loader = loader_.get();
        Zantic::Zanlib::DebugX::MarkSet("Config.LocalReady");
        ASSERT_TRUE(PumpUntil([&] { return loader_->LoadTask().IsCompleted(); }));
    }
    void TearDown() override {
        Zantic::Zanlib::RCBase::Loader = nullptr;
        loader_.reset();
        MenuFixture::TearDown();
    }
    std::unique_ptr<Zantic::Zanlib::RemoteConfig<Solvane::Config>> loader_;
};

TEST(RateTexts, TheQuestionAndTheVerdictLabelsFollowRateLevelText) {
    struct Case {
        const char* key;
        const char* question;
        const char* good;
        const char* bad;
    };
    for (const Case& c : {Case{"rate", "How would you rate this level?", "good", "bad"},
                          Case{"like", "How did you like this level?", "like", "dislike"},
                          Case{"cool", "How was this level?", "cool", "uncool"}}) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Solvane::RateQuestionFor(c.key), c.question);
        auto labels = Solvane::LikeLabelsFor(c.key);
        ASSERT_TRUE(labels);
        EXPECT_EQ(labels->first, c.good);
        EXPECT_EQ(labels->second, c.bad);
    }
    EXPECT_FALSE(Solvane::RateQuestionFor("none"));
    EXPECT_FALSE(Solvane::LikeLabelsFor("other"));
}

TEST_F(RatingTest, TheCommentBoxOpensAfterABadVerdictAndAnEmptyCommentIsNotReported) {
    Solvane::GameConf().rate_level_text = "like";
    Solvane::GameConf().rate_level_comment2 = true;
    RateThisLevel& prompt = MakePrompt();
    ASSERT_TRUE(prompt.Owner().ActiveSelf());  // 540 x 960: tall enough
    EXPECT_EQ(prompt.RateText->text, "How did you like this level?");
    EXPECT_EQ(prompt.Good->Text->text, "like");
    EXPECT_EQ(prompt.Bad->Text->text, "dislike");
    ASSERT_TRUE(prompt.InputField->ActiveSelf());
    EXPECT_EQ(engine::ui::RectOf(*prompt.InputField.Get())->sizeDelta.x, 0);  // closed

    Tap(prompt.Bad->Owner());
    EXPECT_FALSE(prompt.rate_good);
    EXPECT_FALSE(prompt.Bad->button->interactable);  // a verdict is given once
    EXPECT_EQ(prompt.PlaceholderText->text, "What could be improved in this level?");
    Settle(40);
    EXPECT_EQ(prompt.RateText->text, "Rating saved!\nYou can also leave a comment:");
    EXPECT_EQ(engine::ui::RectOf(*prompt.InputField.Get())->sizeDelta, prompt.inputSizeDelta);  // open

    prompt.FeedbackSubmit("   ");
    Settle(60);
    EXPECT_FALSE(prompt.Owner().ActiveSelf());  // it still closes
    EXPECT_TRUE(Records("level.rate_comment").empty());
    const auto rates = Records("level.rate");
    ASSERT_EQ(rates.size(), 1u);
    EXPECT_EQ(rates[0]["good"], false);

    // A good verdict with a comment typed into the box and sent.
    prompt.Owner().SetActive(true);
    Step();
    Tap(prompt.Good->Owner());
    EXPECT_EQ(prompt.PlaceholderText->text, "What did you like most about this level?");
    Settle(40);
    Tap(*prompt.InputField.Get());
    engine::ui::UIInput::Type("Lovely prisms");
    engine::ui::UIInput::Key(engine::ui::EditKey::Enter);
    Settle(60);
    EXPECT_FALSE(prompt.Owner().ActiveSelf());
    const auto comments = Records("level.rate_comment");
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0]["good"], true);
    EXPECT_EQ(comments[0]["comment"], "Lovely prisms");
}

TEST_F(RatingTest, WithoutCommentsAVerdictShrinksThePromptAway) {
    Solvane::GameConf().rate_level_text = "cool";
    Solvane::GameConf().rate_level_comment2 = false;
    RateThisLevel& prompt = MakePrompt();
    EXPECT_EQ(prompt.RateText->text, "How was this level?");
    EXPECT_FALSE(prompt.InputField->ActiveSelf());
    Tap(prompt.Good->Owner());
    Settle(45);
    EXPECT_FALSE(prompt.Owner().ActiveSelf());
    EXPECT_NEAR(prompt.RateText->Owner().GetTransform().LocalScale().x, 0, 1e-4);
    // Shown again: fresh.
    prompt.Owner().SetActive(true);
    Step();
    EXPECT_EQ(prompt.RateText->Owner().GetTransform().LocalScale().x, 1);
    EXPECT_EQ(prompt.Good->Owner().GetTransform().LocalScale().x, 1);
    EXPECT_TRUE(prompt.Good->button->interactable);
    EXPECT_EQ(Records("level.rate").size(), 1u);
}

TEST_F(RatingTest, ScreensWiderThanSixteenByNineNeverShowThePrompt) {
    struct Case {
        int w, h;
        bool shown;
    };
    for (const Case& c : {Case{540, 960, true}, Case{600, 960, false}, Case{768, 1024, false}, Case{1080, 1920, true}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        engine::ui::UIScreen::SetSize(c.w, c.h);
        RateThisLevel& prompt = MakePrompt();
        EXPECT_EQ(prompt.allowed, c.shown);
        EXPECT_EQ(prompt.Owner().ActiveSelf(), c.shown);
        engine::DestroyImmediate(&prompt.Owner());
    }
    engine::ui::UIScreen::SetSize(540, 960);
}

TEST_F(RatingTest, ADragAcrossTheStarsPicksTheLastAndTheButtonsFollowTheActionTable) {
    RatingDialogCanvas& dialog = MakeDialog();
    EXPECT_EQ(dialog.TitleText->text, dialog.Title);
    EXPECT_EQ(dialog.SubtitleText->text, dialog.Subtitle_Start);
    EXPECT_EQ(dialog.BtnMainText->text, dialog.MainBtn_Start);
    std::vector<int> selections;
    std::vector<RatingUserAction> actions;
    dialog.OnStarsSelection.Subscribe([&](int n) { selections.push_back(n); });
    dialog.OnUserAction.Subscribe([&](RatingUserAction a) { actions.push_back(a); });

    // Press on star 1, drag over 2, 3, 4, release on 4: a good rating with MinStars 4.
    engine::ui::UIInput::Down(At(dialog.StarDrag1));
    Step();
    EXPECT_TRUE(dialog.currentlyRating);
    for (auto* star : {&dialog.StarDrag2, &dialog.StarDrag3, &dialog.StarDrag4}) {
        engine::ui::UIInput::Move(At(*star));
        Step();
    }
    EXPECT_EQ(dialog.StarsRating, 4);
    EXPECT_EQ(dialog.StarImage4->color, dialog.StarOnColor);
    EXPECT_EQ(dialog.StarImage5->color, dialog.StarRateableColor);  // during the drag
    EXPECT_TRUE(selections.empty());
    engine::ui::UIInput::Up(At(dialog.StarDrag4));
    Step();
    EXPECT_EQ(selections, std::vector<int>{4});
    EXPECT_TRUE(dialog.IsGoodRating);
    EXPECT_EQ(dialog.StarImage5->color, dialog.StarOffColor);
    EXPECT_EQ(dialog.SubtitleText->text, dialog.Subtitle_GoodRating);
    EXPECT_EQ(dialog.BtnMainText->text, dialog.MainBtn_GoodRating);
    EXPECT_EQ(dialog.BtnSubText->text, dialog.SubBtn_GoodRating);
    engine::Task<bool> closed = dialog.WaitForCompletion();
    Tap(dialog.MainButton);
    ASSERT_TRUE(Await(closed, 60));
    EXPECT_TRUE(closed.Result());
    EXPECT_EQ(actions, std::vector<RatingUserAction>{RatingUserAction::Rate});

    // The table: (stars chosen, button) -> action and the flag the window closes with.
    struct Case {
        int stars;  // 0: none chosen
        bool main;
        RatingUserAction action;
        bool yields;
        const char* subtitle;
    };
    const Case cases[] = {
        {3, true, RatingUserAction::Feedback, true, "bad"},
        {0, true, RatingUserAction::Postpone, false, nullptr},
        {5, false, RatingUserAction::Postpone, false, "good"},
        {2, false, RatingUserAction::Postpone, false, "bad"},
        {0, false, RatingUserAction::Refuse, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.stars) + (c.main ? " main" : " sub"));
        dialog.Owner().SetActive(true);
        Settle(20);
        EXPECT_EQ(dialog.UserAction, RatingUserAction::Postpone);  // until a button decides
        actions.clear();
        selections.clear();
        if (c.stars > 0) {
            const engine::Ref<engine::SceneObject>* areas[] = {&dialog.StarDrag1, &dialog.StarDrag2, &dialog.StarDrag3,
                                                               &dialog.StarDrag4, &dialog.StarDrag5};
            Tap(*areas[c.stars - 1]->Get());
            EXPECT_EQ(selections, std::vector<int>{c.stars});
            EXPECT_EQ(dialog.SubtitleText->text,
                      std::string(c.subtitle) == "good" ? dialog.Subtitle_GoodRating : dialog.Subtitle_BadRating);
        }
        engine::Task<bool> done = dialog.WaitForCompletion();
        Tap(c.main ? dialog.MainButton : dialog.SubButton);
        ASSERT_TRUE(Await(done, 60));
        EXPECT_EQ(done.Result(), c.yields);
        EXPECT_EQ(actions, std::vector<RatingUserAction>{c.action});
        EXPECT_FALSE(dialog.Owner().ActiveSelf());
    }
}

TEST_F(RatingTest, TheStoreReviewsRequestOpensOurDialogAndTakesItsAnswer) {
    // The store review reads the run's configuration loader: the shipped settings, no remote ones.
    UseShippedSettings();
    if (HasFatalFailure()) return;
    engine::ReviewPrompt::Reset();
    Solvane::UseOurRatingDialog();
    auto& review = engine::SceneObject::Create("StoreReview").AddComponent<Zantic::Zanlib::StoreReviewSystem>();
    ASSERT_TRUE(Solvane::GameConf().rating_our_dialog);
    review.ManualRequestRating();
    Settle(20);
    ASSERT_TRUE(Shown(menus_->RatingDialogCanvas));
    EXPECT_TRUE(engine::ReviewPrompt::Requests().empty());  // not the platform's prompt
    auto& dialog = *menus_->RatingDialogCanvas->GetComponent<RatingDialogCanvas>();
    Tap(*dialog.StarDrag5.Get());
    Tap(dialog.MainButton);
    Settle(20);
    EXPECT_FALSE(Shown(menus_->RatingDialogCanvas));
    EXPECT_TRUE(review.UserPerformedInnerRatingThisSession);
    EXPECT_TRUE(review.UserChoseToRateThisSession);
    EXPECT_EQ(engine::ReviewPrompt::DefaultsPerformed(), std::vector<RatingUserAction>{RatingUserAction::Rate});
    const auto stars = Records("store_rating.stars_select");
    ASSERT_EQ(stars.size(), 1u);
    EXPECT_EQ(stars[0]["stars"], 5);
    EXPECT_EQ(Records("store_rating.action_rate").size(), 1u);
    engine::ReviewPrompt::Reset();
    Zantic::Zanlib::StoreReviewSystem::ShowOurDialog = nullptr;
}

// On Android the way to the next level asks the store review first, and the level waits for the
// dialog's answer; elsewhere the next level comes at once.
TEST_F(RatingTest, OnAndroidTheNextLevelWaitsForTheRatingDialog) {
    UseShippedSettings();
    if (HasFatalFailure()) return;
    engine::ReviewPrompt::Reset();
    Solvane::UseOurRatingDialog();
    auto& review = engine::SceneObject::Create("StoreReview").AddComponent<Zantic::Zanlib::StoreReviewSystem>();
    Step(2);
    auto& seconds = Zantic::Zanlib::StoreReviewSystem::GameScreenSeconds();
    const auto keptSeconds = seconds;
    seconds = [] { return 1e6; };  // long past the game-time minimum
    Solvane::GameConf().rating_quick = 1;  // one win this session asks
    const engine::DeviceFacts device = engine::DeviceInfo::Get();
    struct Case {
        engine::RuntimePlatform platform;
        bool asks;
    };
    for (const Case c : {Case{engine::RuntimePlatform::Linux, false}, Case{engine::RuntimePlatform::Android, true}}) {
        SCOPED_TRACE(c.asks ? "android" : "linux");
        engine::DeviceFacts facts = device;
        facts.platform = c.platform;
        engine::DeviceInfo::Set(facts);
        review.win_count_since_session_start = 1;
        review.UserWasShownRatingDialogThisSession = false;
        const int before = LevelNum();
        engine::Task<void> next = Game().LoadNextLevel(true);
        Settle(20);
        EXPECT_EQ(Shown(menus_->RatingDialogCanvas), c.asks);
        if (c.asks) {
            EXPECT_EQ(LevelNum(), before) << "the level waits for the answer";
            Tap(menus_->RatingDialogCanvas->GetComponent<RatingDialogCanvas>()->SubButton);  // not now
        }
        ASSERT_TRUE(Await(next, 600));
        EXPECT_EQ(LevelNum(), before + 1);
        EXPECT_FALSE(Shown(menus_->RatingDialogCanvas));
    }
    engine::DeviceInfo::Set(device);
    seconds = keptSeconds;
    engine::ReviewPrompt::Reset();
    Zantic::Zanlib::StoreReviewSystem::ShowOurDialog = nullptr;
}

// The HUD's rate-us button reports itself to the store review as seen: once, the first time a
// level shows it, and in the game-over scene on every showing, with that scene's rating data.
TEST_F(RatingTest, TheGameOverRateUsButtonIsReportedSeenOnEveryShowing) {
    if (!Zantic::Zanlib::StoreReviewSystem::instance)
        engine::SceneObject::Create("StoreReview").AddComponent<Zantic::Zanlib::StoreReviewSystem>();
    Solvane::GameConf().ads_show_interstitial = false;  // the button shows on a level too
    auto* hud = menus_->GameHudCanvas->GetComponent<Solvane::GameHud>();
    ASSERT_NE(hud, nullptr);
    hud->rate_us_visible_sent = false;
    menus_->GameHudActive(true);
    menus_->GameHudActive(true);
    const auto onLevel = Records("store_rating.store_page_view");
    ASSERT_EQ(onLevel.size(), 1u) << "a level reports the button once";
    EXPECT_EQ(onLevel[0]["game_over"], false);
    EXPECT_EQ(onLevel[0]["rate_us_show_reason"], "ads_show_interstitial_false");

    Game().UnlockAllLevels();
    engine::Task<bool> last = Game().LoadSpecificLevel(1, Set(3));
    ASSERT_TRUE(Await(last));
    ASSERT_TRUE(last.Result());
    engine::Task<void> past = Game().LoadNextLevel(false);
    ASSERT_TRUE(Await(past));
    ASSERT_TRUE(PumpUntil([&] { return Game().TransitionsPending() == 0; }));
    ASSERT_TRUE(Game().IsGameOverScene());
    const size_t before = Records("store_rating.store_page_view").size();
    for (int showing = 1; showing <= 2; ++showing) {
        menus_->GameHudActive(true);
        const auto seen = Records("store_rating.store_page_view");
        ASSERT_EQ(seen.size(), before + size_t(showing)) << "showing " << showing;
        EXPECT_EQ(seen.back()["level_num"], -1);
        EXPECT_EQ(seen.back()["game_over"], true);
        EXPECT_EQ(seen.back()["rate_us_show_reason"], "game_over");
    }
}

// On iOS the store review asks by itself when a level becomes ready, unless an ad finished since
// the last level's check; the next level never waits for it. With our dialog it shows over the
// new level, with the platform's prompt the request goes to the store's review prompt.
TEST_F(RatingTest, OnIOSALevelReadyAsksForTheRatingUnlessAnAdFinished) {
    UseShippedSettings();
    if (HasFatalFailure()) return;
    engine::ReviewPrompt::Reset();
    Solvane::UseOurRatingDialog();
    Zantic::Zanlib::InstallUIHooks();  // the hub's level notices, as the program's start-up installs them
    auto& review = engine::SceneObject::Create("StoreReview").AddComponent<Zantic::Zanlib::StoreReviewSystem>();
    Step(2);  // its first frame subscribes it
    auto& seconds = Zantic::Zanlib::StoreReviewSystem::GameScreenSeconds();
    const auto keptSeconds = seconds;
    seconds = [] { return 1e6; };  // long past the game-time minimum
    Solvane::GameConf().rating_quick = 1;  // one win this session asks
    int views = 0;  // the ad system's count of levels in which an ad finished
    Zantic::Zanlib::UIHooks::Current().adViewCount = [&views] { return views; };
    const engine::DeviceFacts device = engine::DeviceInfo::Get();
    struct Case {
        const char* what;
        engine::RuntimePlatform platform;
        bool ourDialog;
        bool adFinished;      // an ad finished since the last level's check
        bool dialog;          // our rating dialog shows over the new level
        bool storeRequest;    // the store's review prompt was asked
    };
    const Case cases[] = {
        {"ios, our dialog", engine::RuntimePlatform::IPhone, true, false, true, false},
        {"ios, the platform prompt", engine::RuntimePlatform::IPhone, false, false, false, true},
        {"ios, after an ad", engine::RuntimePlatform::IPhone, true, true, false, false},
        {"linux", engine::RuntimePlatform::Linux, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Back to the first level off iOS, so that its readiness asks nothing.
        engine::DeviceInfo::Set(device);
        engine::Task<bool> first = Game().LoadSpecificLevel(1, Set(1));
        ASSERT_TRUE(Await(first, 600));
        ASSERT_TRUE(first.Result());
        Settle(5);
        engine::ReviewPrompt::Reset();
        const size_t requestsBefore = Records("store_rating.request").size();
        Solvane::GameConf().rating_our_dialog = c.ourDialog;
        review.win_count_since_session_start = 1;
        review.UserWasShownRatingDialogThisSession = false;
        if (c.adFinished) ++views;
        engine::DeviceFacts facts = device;
        facts.platform = c.platform;
        engine::DeviceInfo::Set(facts);

        engine::Task<void> next = Game().LoadNextLevel(true);
        ASSERT_TRUE(Await(next, 600)) << "the next level waits for the rating";
        EXPECT_EQ(LevelNum(), 2);
        Settle(20);
        EXPECT_EQ(Shown(menus_->RatingDialogCanvas), c.dialog);
        EXPECT_EQ(engine::ReviewPrompt::Requests().size(), c.storeRequest ? 1u : 0u);
        EXPECT_EQ(Records("store_rating.request").size() - requestsBefore, c.dialog || c.storeRequest ? 1u : 0u);
        if (c.dialog) {
            Tap(menus_->RatingDialogCanvas->GetComponent<RatingDialogCanvas>()->SubButton);  // not now
            Settle(20);
            EXPECT_FALSE(Shown(menus_->RatingDialogCanvas));
        }
        EXPECT_FALSE(review.RatingDialogOpen) << "the request has ended";
    }
    engine::DeviceInfo::Set(device);
    engine::Destroy(&review.Owner());
    Zantic::Zanlib::UIHooks::Reset();
    seconds = keptSeconds;
    engine::ReviewPrompt::Reset();
    Zantic::Zanlib::StoreReviewSystem::ShowOurDialog = nullptr;
}

} // namespace
} // namespace screenstest
