// RatingScreens.h: the level rating prompt under the win screen and the game's own app rating
// dialog.
//
//   RateThisLevel  asks for a verdict on the level just won ("good"/"bad", "like"/"dislike" or
//                  "cool"/"uncool" by rate_level_text) and reports it ("level.rate"); with
//                  rate_level_comment2 on it then asks for a comment ("level.rate_comment", never
//                  for a blank one) and closes 0.2 s after it is sent; without comments it shrinks
//                  away at once. It only shows on screens at least 1.7666667 times as tall as
//                  wide ("Rate level is not supported on wide screens" otherwise).
//   LikeBtn        one verdict button; taking no second tap once pressed.
//   RatingDialogCanvas  five stars chosen by a touch or a drag across them; the release picks
//                  the good or the bad texts (MinStars) and raises OnStarsSelection once; the
//                  main and secondary buttons raise OnUserAction (Rate, Feedback, Postpone,
//                  Refuse) and close the window, which yields true only for the main button after
//                  a star choice.
// Main thread.
#pragma once

#include "framework/ui/StoreReviewSystem.h"
#include "framework/ui/ZWindow.h"

#include "engine/async/Task.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"
#include "engine/tween/Tween.h"
#include "engine/ui/PointerEvents.h"

#include <map>
#include <string>
#include <vector>

namespace engine::ui {
class Button;
class Image;
class InputField;
class RectTransform;
class Text;
}

namespace Solvane {

// The question of the rating prompt for a rate_level_text value (none: keep the layout's).
std::optional<std::string> RateQuestionFor(const std::string& rateLevelText);
// The verdict buttons' labels (good, bad) for a rate_level_text value (none: keep the layout's).
std::optional<std::pair<std::string, std::string>> LikeLabelsFor(const std::string& rateLevelText);

class LikeBtn : public engine::Component {
public:
    bool IsGood = true;                       // the verdict it gives
    engine::Ref<engine::ui::Image> GoodImage, BadImage;
    engine::Ref<engine::ui::Text> Text;
    float FadeDuration = 0.3f;
    engine::Ref<engine::ui::Button> button;   // its own
    engine::Ref<engine::ui::Image> image;     // the image in use

    void AnimateChosen();
    void AnimateNotChosen();
    void Reset();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    std::vector<engine::Tween> tweens_;
};

class RateThisLevel : public engine::Component {
public:
    engine::Ref<engine::ui::Text> RateText;          // the question
    engine::Ref<engine::ui::Image> Background;
    engine::Ref<engine::SceneObject> InputField;     // the comment box
    engine::Ref<engine::ui::InputField> InputFieldText;
    engine::Ref<engine::ui::Text> PlaceholderText;
    engine::Ref<engine::ui::Button> SubmitButton;    // sends the comment
    float AnimDuration = 0.5f;
    engine::Ref<LikeBtn> Good, Bad;
    float EffectScale = 10;
    engine::Color backColor;                         // the background as designed
    engine::Vec2 inputSizeDelta;                     // the comment box open
    engine::Vec2 inputSizeDeltaClosed;               // width 0, the open height
    bool rate_good = false;                          // the last verdict
    std::string rateTextStr;                         // the question in use
    bool allowed = true;                             // the screen is tall enough

    void Rate(bool good);
    void FeedbackSubmit(const std::string& comment);
    void FeedbackSubmit();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void KillTweens();
    std::vector<engine::Tween> tweens_;  // the running animations
    bool commentsOn_ = false;            // rate_level_comment2 at creation
};

class RatingDialogCanvas : public Zantic::Zanlib::ZWindow, public engine::ui::IPointerDownHandler,
                           public engine::ui::IPointerUpHandler {
public:
    using RatingUserAction = Zantic::Zanlib::RatingUserAction;

    engine::Color StarOnColor{1.0f, 0.84f, 0.30f, 1};
    engine::Color StarOffColor{0.35f, 0.37f, 0.45f, 1};
    engine::Color StarRateableColor{0.65f, 0.62f, 0.45f, 1};
    engine::Ref<engine::ui::Image> StarImage1, StarImage2, StarImage3, StarImage4, StarImage5;
    engine::Ref<engine::SceneObject> StarDrag1, StarDrag2, StarDrag3, StarDrag4, StarDrag5;
    engine::Ref<engine::ui::Text> BtnSubText, BtnMainText, TitleText, SubtitleText;
    engine::Ref<engine::ui::Button> MainButton, SubButton;
    int MinStars = 4;
    std::string Title = "Enjoying Solvane?";
    std::string Subtitle_Start = "Tap a star to rate the game";
    std::string Subtitle_BadRating = "Sorry to hear that. Tell us what we could do better?";
    std::string Subtitle_GoodRating = "Thank you! Would you rate us in the store?";
    std::string MainBtn_Start = "Rate";
    std::string SubBtn_Start = "Not now";
    std::string MainBtn_BadRating = "Send feedback";
    std::string SubBtn_BadRating = "No thanks";
    std::string MainBtn_GoodRating = "Rate in the store";
    std::string SubBtn_GoodRating = "Later";

    bool currentlyRating = false;
    bool performedStarSelection = false;
    std::vector<engine::Ref<engine::ui::Image>> stars;       // the five images in order
    std::map<const engine::SceneObject*, int> starMap;        // touch area -> star 1..5
    engine::Event<RatingUserAction> OnUserAction;
    engine::Event<int> OnStarsSelection;
    int StarsRating = 0;
    bool IsGoodRating = false;
    RatingUserAction UserAction = RatingUserAction::Postpone;

    // ---- Touch ----
    void OnPointerDown(engine::ui::PointerEventData& e) override;
    void OnPointerUp(engine::ui::PointerEventData& e) override;
    // A drag entering a star area (the areas forward their enter events here).
    void OnPointerEnterStar(const engine::SceneObject* area);
    void StarsBegin(int n);
    void StarsUpdate(int n);
    void StarsEnd(int n);

    void OnMainClick();
    void OnSubClick();
    void ColorStars(int n);
    void SetUserAction(RatingUserAction action);

protected:
    void Awake() override;
    void OnActivated() override;

private:
    int StarUnder(const engine::ui::PointerEventData& e) const;
};

// The screen manager's app rating dialog (its panel RatingDialogCanvas) for the store review: the
// star choice and the answer go to the store review system; completes once it closed, at once
// when there is no dialog.
engine::Task<void> ShowOurRatingDialog(bool manual);
// Makes that dialog the one the store review shows and awaits when it asks with the game's own.
void UseOurRatingDialog();

} // namespace Solvane
