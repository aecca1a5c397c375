// LinkTextTest.cpp: a link carrying bytes that are not UTF-8 ("%FF") is repaired where it
// enters, so the attribution record is stored, "branch.attribution" is sent, and later changes
// to the record still save.
#include "game/flow/DeepLinkHandlers.h"

#include "engine/platform/DeepLink.h"
#include "engine/sdk/DeepLinkSdk.h"
#include "framework/analytics/BranchService.h"

#include "tests/framework/analytics/AnalyticsTestSupport.h"

#include <string>

namespace {

using namespace Zantic::Zanlib;
using Solvane::GameDeepLinks;

const std::string kReplacement = "\xEF\xBF\xBD";

class LinkTextTest : public analyticstest::TelemetryFixture {
protected:
    void SetUp() override {
        TelemetryFixture::SetUp();
        BeaconSender::Activate(0);
        branch_.ResetForTests();
        BranchService::NonDeferredDeepLinkUrl.clear();
        branch_.RegisterForDeepLink([](const DeepLinkCallData& d) { GameDeepLinks::LinkAttributionHandler(d); });
    }
    void TearDown() override {
        branch_.ResetForTests();
        engine::DeepLinkActivation::Reset();
        TelemetryFixture::TearDown();
    }
    // Every record's event name and data, in order.
    std::vector<std::pair<std::string, std::string>> Sent() {
        Settle();
        std::vector<std::pair<std::string, std::string>> out;
        for (const auto& p : Posts())
            for (const auto& b : p["beacons"]) out.emplace_back(b["event"].get<std::string>(), b["data"].get<std::string>());
        return out;
    }
    BranchService& branch_ = BranchService::Instance();
};

} // namespace

TEST_F(LinkTextTest, LinkWithBytesThatAreNotUtf8StillStoresAndSendsTheAttribution) {
    // The SDK decodes the query as the phone's would: "%FF" becomes one lone byte.
    auto [object, properties] =
        engine::DeepLinkSdk::AnswerForUrl("solvane://open?ztcm_action=install&ztc_channel=tik%FFtok&ztc_%FE=v%C3");
    branch_.OnAnswer(object, properties, std::nullopt);
    auto record = infra_->AttributionData.Values();
    ASSERT_TRUE(record.count("channel")) << "the record was stored";
    EXPECT_EQ(record.at("channel"), "tik" + kReplacement + "tok");
    EXPECT_EQ(record.at(kReplacement), "v" + kReplacement);  // a cut-short sequence is one replacement
    bool attribution = false;
    for (const auto& [event, data] : Sent())
        if (event == "branch.attribution") {
            attribution = true;
            EXPECT_NE(data.find("tik" + kReplacement + "tok"), std::string::npos) << data;
        }
    EXPECT_TRUE(attribution) << "\"branch.attribution\" was sent";
    // A later change of the record still saves.
    infra_->AttributionData.Clear();
    EXPECT_TRUE(infra_->AttributionData.Values().empty());
}

TEST_F(LinkTextTest, TheOpeningLinkIsRepairedAsItArrives) {
    engine::DeepLinkActivation::Activate("solvane://open?x=\xFF\xFE");
    EXPECT_EQ(engine::DeepLinkActivation::AbsoluteUrl(), "solvane://open?x=" + kReplacement + kReplacement);
}

TEST_F(LinkTextTest, CappedAttributionTextIsCutBeforeACharacter) {
    // 255 'a' and then a two-byte character: a byte cut would leave half of it.
    const std::string value = std::string(GameDeepLinks::kMaxAttributionTextLength - 1, 'a') + "\xC3\xA9";
    DeepLinkCallData d;
    d.invocation_type = DeepLinkInvocationType::NonDeferredOpener;
    d.action = "lvl";
    d.props = {{"long", value}};
    GameDeepLinks::LinkAttributionHandler(d);
    const std::string stored = infra_->AttributionData.Values().at("long");
    EXPECT_EQ(stored, std::string(GameDeepLinks::kMaxAttributionTextLength - 1, 'a'));
}
