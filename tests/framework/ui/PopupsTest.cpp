// Popups: the stack and the backdrops, the canvas each kind goes on, answers read before the
// popup goes, the game clock held while one is open, failed openings that fault their handle,
// and the game-events loop: order, time-outs, failures and popups in turn.
#include "tests/framework/ui/UIFixture.h"

#include "engine/core/ComponentRegistry.h"
#include "framework/base/GameClock.h"
#include "framework/ui/GameEventsLoop.h"
#include "framework/ui/UIPopupsSystem.h"

#include <fstream>

using namespace Zantic::Zanlib;
using namespace uifwtest;

namespace {

// A popup the tests can steer. A setup callback given to OpenPopup changes its fields on the new
// instance, and the tests read them back through the handle's window.
class TestPopup : public PopupWindow {
public:
    int answer = 0;
    // Handed out by ShouldPauseGame, so it has to be set in the setup callback, before the popup
    // opens.
    bool pauses = false;
    int openedCalls = 0;

protected:
    void OnOpened() override { ++openedCalls; }
    bool ShouldPauseGame() override { return pauses; }
};

// Has no behaviour of its own; it gives the "Wrong" template a popup type that differs from the
// requested one.
class OtherPopup : public PopupWindow {};

class PopupsTest : public UIFixture {
protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto& r = engine::ComponentRegistry::Instance();
        // The registry is a singleton that lasts across tests, so a type is registered when the
        // first test runs and found after that. Field makes Fullscreen settable from a template's
        // "fields" block.
        if (!r.Find<TestPopup>()) r.Register<TestPopup>("TestPopup").Field("Fullscreen", &PopupWindow::Fullscreen);
        if (!r.Find<OtherPopup>()) r.Register<OtherPopup>("OtherPopup");
        folder_ = dir_ / "popups";
        std::filesystem::create_directories(folder_);
        UIPopupsSystem::SetTemplateFolder(folder_);
        // The first argument is the file name, which is also the name a popup is opened by.
        // Opening TestPopup without a name uses this template, since the type name is the default.
        Template("TestPopup", "TestPopup");
        Template("Wrong", "OtherPopup");  // a template holding another popup type
        Template("Fullscreen", "TestPopup", R"(, "fields": { "Fullscreen": true })");
        defaultCanvas_ = &MakeCanvas("Popups", 10);
        widthCanvas_ = &MakeCanvas("FullWidth", 11);
        clock_obj_ = &Make<GameClock>("GameClock");
        popups_ = &Make<UIPopupsSystem>("UIPopupsSystem");
        // The canvases are assigned before the first Step, so the popup system has them when its
        // first frame runs.
        popups_->PopupsCanvas = defaultCanvas_;
        popups_->FullscreenCanvasWidth = widthCanvas_;
        loop_ = &Make<GameEventsLoop>("GameEventsLoop");
        Step();
    }
    void TearDown() override {
        // The template folder is a static setting that outlives the fixture, so it is cleared here
        // and does not point later tests at this test's directory.
        UIPopupsSystem::SetTemplateFolder({});
        UIFixture::TearDown();
    }
    // Writes a template with a RectTransform and one popup component. The fields text goes in
    // directly after the quoted type, still inside that component's braces, so it must begin with
    // a comma, as the Fullscreen template's does.
    void Template(const std::string& file, const std::string& type, const std::string& fields = "") {
        std::ofstream(folder_ / (file + ".json")) << R"({ "name": ")" << file
                                                  << R"(", "components": [ { "type": "RectTransform" }, { "type": ")" << type
                                                  << "\"" << fields << " } ] }";
    }
    std::filesystem::path folder_;
    // The pointers below do not own anything. The objects belong to the fixture's scene and are
    // made anew in each SetUp.
    engine::SceneObject* defaultCanvas_ = nullptr;
    engine::SceneObject* widthCanvas_ = nullptr;
    GameClock* clock_obj_ = nullptr;
    UIPopupsSystem* popups_ = nullptr;
    GameEventsLoop* loop_ = nullptr;
};

float PanelAlpha(engine::SceneObject* panel) { return panel->GetComponent<engine::ui::Image>()->color.a; }

TEST_F(PopupsTest, TwoPopupsStackOverBackdropsAndTheUpperClosesAlone) {
    auto a = popups_->OpenPopup<TestPopup>();
    // The window counts as open from the request on, so a caller asking right after OpenPopup
    // already gets true although the opening still needs frames.
    EXPECT_TRUE(popups_->HasOpenWindows());  // before it is even loaded
    EXPECT_FALSE(a->WaitForOpen().IsCompleted());
    StepFor(0.5f);
    ASSERT_TRUE(a->WaitForOpen().IsCompleted());
    ASSERT_TRUE(a->Window());
    EXPECT_EQ(a->Window()->openedCalls, 1);
    auto b = popups_->OpenPopup<TestPopup>();
    StepFor(0.5f);
    ASSERT_EQ(popups_->CurrentPopups().size(), 2u);
    auto panels = popups_->CurrentPanels();
    ASSERT_EQ(panels.size(), 2u);
    // Each popup brings its own backdrop, and both stand at half opacity; opening the second does
    // not fade out the first one's.
    EXPECT_NEAR(PanelAlpha(panels[0]), 0.5f, 1e-4f);
    EXPECT_NEAR(PanelAlpha(panels[1]), 0.5f, 1e-4f);
    // Backdrop then popup, each pair above the one before.
    EXPECT_EQ(panels[0]->Parent(), defaultCanvas_);
    EXPECT_LT(panels[1]->SiblingIndex(), b->Window()->Owner().SiblingIndex());
    EXPECT_LT(a->Window()->Owner().SiblingIndex(), panels[1]->SiblingIndex());
    EXPECT_NEAR(a->Window()->Owner().GetComponent<engine::ui::CanvasGroup>()->alpha, 1.0f, 1e-4f);

    engine::SceneObject* upperPanel = panels[1];
    // A Ref turns false once its object is destroyed. It is taken before the close because the
    // window is not there to ask afterwards.
    engine::Ref<engine::SceneObject> upper(&b->Window()->Owner());
    (void)popups_->CloseCurrentPopup();
    StepFor(0.5f);
    EXPECT_TRUE(b->WaitForClose().IsCompleted());
    EXPECT_FALSE(upper);                       // destroyed
    EXPECT_EQ(popups_->CurrentPanels().size(), 1u);
    // The pointer is compared for identity and not followed, as the object behind it is gone.
    EXPECT_NE(popups_->CurrentPanels()[0], upperPanel);
    EXPECT_NEAR(PanelAlpha(popups_->CurrentPanels()[0]), 0.5f, 1e-4f);
    EXPECT_FALSE(a->WaitForClose().IsCompleted());
    EXPECT_EQ(popups_->WindowCount(), 1);
    auto events = Events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "screen.open"), 2);
    // One close event against two opens: closing the upper popup must not report the lower one as
    // closed too.
    EXPECT_EQ(std::count(events.begin(), events.end(), "screen.close"), 1);
    EXPECT_EQ(DataOf("screen.close")[0]["screen_name"], "TestPopup");
}

TEST_F(PopupsTest, ClosingALowerPopupTakesItsOwnBackdropNotTheTopOne) {
    auto a = popups_->OpenPopup<TestPopup>();
    // Both openings are requested without a frame between them, so they overlap in time. The
    // panels must still line up with the order of the requests, panels[0] belonging to a.
    auto b = popups_->OpenPopup<TestPopup>();
    StepFor(0.5f);
    auto panels = popups_->CurrentPanels();
    ASSERT_EQ(panels.size(), 2u);
    engine::Ref<engine::SceneObject> lowerPanel(panels[0]), upperPanel(panels[1]);
    (void)a->Window()->Close();
    StepFor(0.5f);
    EXPECT_TRUE(a->WaitForClose().IsCompleted());
    EXPECT_FALSE(lowerPanel);
    // The upper backdrop must be the same object as before, not a new one made after the wrong one
    // was taken away.
    ASSERT_TRUE(upperPanel);
    EXPECT_NEAR(PanelAlpha(upperPanel.Get()), 0.5f, 1e-4f);
    ASSERT_TRUE(b->Window());
    EXPECT_EQ(popups_->CurrentPopups(), (std::vector<engine::SceneObject*>{&b->Window()->Owner()}));
}

TEST_F(PopupsTest, EachKindOfPopupGoesOnItsCanvas) {
    // The first popup gets its Fullscreen flag from the template file, while the second one sets
    // FixedType in its setup callback. The canvas has to be chosen after both sources have been
    // applied.
    auto full = popups_->OpenPopup<TestPopup>("Fullscreen", {}, {});
    StepFor(0.5f);
    ASSERT_TRUE(full->Window());
    EXPECT_EQ(full->Window()->Owner().Parent(), widthCanvas_);  // Width (and Mixed) fixed canvas
    // Without a height-fixed canvas in the scene, Height falls back to the default canvas.
    auto plain = popups_->OpenPopup<TestPopup>({}, [](TestPopup& p) { p.FixedType = FixedWindowType::Height; });
    StepFor(0.5f);
    EXPECT_EQ(plain->Window()->Owner().Parent(), defaultCanvas_);
}

TEST_F(PopupsTest, AnswerIsReadAtTheCloseBeforeThePopupGoes) {
    auto h = popups_->OpenPopup<TestPopup>({}, [](TestPopup& p) { p.answer = 7; });
    StepFor(0.5f);
    // The reader must be registered before the close. It takes the popup by reference, so it has
    // to run while the object still exists; 7 * 6 = 42 shows that it saw the value from the setup
    // callback.
    auto answer = h->WaitForClose<int>([](TestPopup& p) { return p.answer * 6; });
    (void)h->Window()->Close();
    StepFor(0.5f);
    ASSERT_TRUE(answer.IsCompleted());
    EXPECT_EQ(answer.Result(), 42);
}

TEST_F(PopupsTest, PopupThatPausesHoldsGameTimeUntilItCloses) {
    auto h = popups_->OpenPopup<TestPopup>({}, [](TestPopup& p) { p.pauses = true; });
    StepFor(0.5f);
    // The popup holds the clock through a counted request. It must be given back on closing, or
    // game time would stay held with no popup on screen.
    EXPECT_EQ(clock_obj_->ActivePauseRequests(), 1);
    (void)h->Window()->Close();
    StepFor(0.5f);
    EXPECT_EQ(clock_obj_->ActivePauseRequests(), 0);
}

TEST_F(PopupsTest, FailedOpeningIsReportedAndFaultsItsHandle) {
    // Three ways to fail: no template of that name, a template whose popup type is not the
    // requested one, and a name that leads out of the template folder.
    for (std::string name : {"Missing", "Wrong", "../secrets"}) {
        auto h = popups_->OpenPopup<TestPopup>(name, {}, {});
        StepFor(0.2f);
        ASSERT_TRUE(h->WaitForOpen().IsCompleted()) << name;
        EXPECT_TRUE(h->WaitForOpen().IsFaulted()) << name;
        // The close task faults as well, so code waiting only for the close is not left hanging by
        // a popup that did not open.
        EXPECT_TRUE(h->WaitForClose().IsFaulted()) << name;
        (void)h->WaitForOpen().Exception();
        (void)h->WaitForClose().Exception();
    }
    // Since a request counts as open at once, a failure has to take that count back. Otherwise the
    // system would report an open window for good.
    EXPECT_FALSE(popups_->HasOpenWindows());
    EXPECT_TRUE(popups_->CurrentPanels().empty());
    auto errors = DataOf("popup.open");
    // One report per failed opening, in the order of the requests, so index 1 belongs to "Wrong".
    ASSERT_EQ(errors.size(), 3u);
    EXPECT_EQ(errors[1]["window"], "Wrong");
    auto none = popups_->CloseCurrentPopup();
    // With nothing open, the close reports the problem through its task and does not throw at the
    // call.
    EXPECT_TRUE(none.IsFaulted());
    (void)none.Exception();
}

// ---------------------------------------------------------------- the game-events loop

TEST_F(PopupsTest, LoopRunsOperationsOneAfterAnotherInQueueOrder) {
    std::vector<std::string> log;
    // Keeps operation a running until the test sets the result, so the test decides when the loop
    // may move on.
    engine::TaskCompletionSource<void> first;
    auto a = loop_->EnqueueOperation("a", [&] {
        log.push_back("a start");
        return first.GetTask();
    });
    auto b = loop_->EnqueueOperationWithResult<int>("b", [&] {
        log.push_back("b start");
        return engine::Task<int>::FromResult(5);
    });
    Steps(3);
    // Three frames pass and b is ready to run, yet the loop starts nothing while a's task is
    // unfinished.
    EXPECT_EQ(log, (std::vector<std::string>{"a start"}));
    EXPECT_EQ(a->WaitForStart().Result().ResultType, StartResultType::Started);
    EXPECT_FALSE(b->WaitForStart().IsCompleted());
    (void)first.TrySetResult();
    // Two frames cover the end of a, the start of b and, because b returns a finished task, its
    // end with the result 5.
    Steps(2);
    EXPECT_EQ(log, (std::vector<std::string>{"a start", "b start"}));
    EXPECT_EQ(a->WaitForEnd().Result().ResultType, EndResultType::Ended);
    auto r = b->WaitForEndWithResult().Result();
    EXPECT_EQ(r.ResultType, EndResultType::Ended);
    EXPECT_EQ(r.ResultValue, 5);
    // The time stamps confirm the order as well: b did not start before a had ended.
    EXPECT_GE(b->StartedUnscaledTime, a->EndedUnscaledTime);
}

TEST_F(PopupsTest, LoopDropsWhatWaitedTooLongAndGoesOnAfterAFailure) {
    engine::TaskCompletionSource<void> slow;
    bool lateRan = false, patientRan = false;
    // Occupies the loop so that the three operations after it must wait.
    auto running = loop_->EnqueueOperation("slow", [&] { return slow.GetTask(); });
    // May wait 2 s, as its last argument says, but the loop stays busy for 2.5 s. Its operation
    // must then not run at all, not even once the loop is free.
    auto late = loop_->EnqueueOperation("late", [&] {
        lateRan = true;
        return engine::CompletedTask();
    }, 2.0f);
    // Throws when called, before there is any task to await. The loop has to turn that into a
    // Failed result just as it would a faulted task.
    auto failing = loop_->EnqueueOperation("failing", [] () -> engine::Task<void> {
        throw std::runtime_error("boom");
    });
    // A limit of 0 means no limit, not an immediate time-out, so this one outlasts the same wait.
    auto patient = loop_->EnqueueOperation("patient", [&] {
        patientRan = true;
        return engine::CompletedTask();
    }, 0);
    StepFor(2.5f);
    // Checked while slow is still running: a wait that is too long is noticed as time passes, not
    // when the operation's turn comes.
    ASSERT_TRUE(late->WaitForStart().IsCompleted());
    EXPECT_EQ(late->WaitForStart().Result().ResultType, StartResultType::RelevanceTimedOut);
    // The end reports the time-out too, so a caller waiting for either stage gets an answer.
    EXPECT_EQ(late->WaitForEnd().Result().ResultType, EndResultType::RelevanceTimedOut);
    // The time limit applies to waiting in the queue. An operation that has started does not
    // expire, however long it runs.
    EXPECT_FALSE(running->IsRelevanceTimedOut());
    (void)slow.TrySetResult();
    Steps(4);
    EXPECT_FALSE(lateRan);
    EXPECT_TRUE(patientRan);  // waited as long as needed, and ran after the failure
    auto end = failing->WaitForEnd().Result();
    EXPECT_EQ(end.ResultType, EndResultType::Failed);
    ASSERT_TRUE(end.Exception);
    EXPECT_EQ(engine::DescribeException(end.Exception), "boom");
    EXPECT_TRUE(loop_->PumpRunning());
    // The exception was dealt with at the operation and did not reach the pump, which is why the
    // pump is still running.
    EXPECT_EQ(CountOf("ex.GameEventsLoop.StartAsyncEventPump"), 0u);
}

TEST_F(PopupsTest, LoopOpensQueuedPopupsInTurnAndReadsTheirAnswers) {
    auto first = loop_->EnqueuePopup<TestPopup>();
    // The first callback reads the answer at the close and the second sets the popup up. The 3
    // written by the second must come back through the first as ResultValue.
    auto second = loop_->EnqueuePopupWithResult<TestPopup, int>([](TestPopup& p) { return p.answer; },
                                                               [](TestPopup& p) { p.answer = 3; });
    EXPECT_EQ(first->Name, "TestPopup");
    StepFor(0.5f);
    ASSERT_EQ(popups_->CurrentPopups().size(), 1u);  // the second waits for the first to close
    (void)popups_->CloseCurrentPopup();
    // This wait is longer because it covers the first popup's closing and the second one's
    // opening.
    StepFor(0.8f);
    EXPECT_EQ(first->WaitForEnd().Result().ResultType, EndResultType::Ended);
    // Still one popup, but now the second: the loop opened it by itself once the first had closed.
    ASSERT_EQ(popups_->CurrentPopups().size(), 1u);
    (void)popups_->CloseCurrentPopup();
    StepFor(0.8f);
    auto r = second->WaitForEndWithResult().Result();
    EXPECT_EQ(r.ResultType, EndResultType::Ended);
    EXPECT_EQ(r.ResultValue, 3);
}

TEST_F(PopupsTest, QueuedPopupThatCannotOpenFailsItsEventInsteadOfStallingTheLoop) {
    // Replaces the folder set in SetUp with one that does not exist, so the template cannot be
    // found. TearDown resets the setting.
    UIPopupsSystem::SetTemplateFolder(dir_ / "nowhere");
    auto broken = loop_->EnqueuePopup<TestPopup>();
    bool next = false;
    loop_->EnqueueOperation("next", [&] {
        next = true;
        return engine::CompletedTask();
    });
    StepFor(0.5f);
    // A popup that fails to open has no close to wait for. Its event must end as Failed right
    // away, as an event without an end would block everything queued behind it.
    EXPECT_EQ(broken->WaitForEnd().Result().ResultType, EndResultType::Failed);
    EXPECT_TRUE(next);
}

} // namespace
