// AdminMembersTest.cpp: exposed members become controls at the first opening: buttons for
// methods without parameters, groups with inputs and "Execute" for the others, inputs bound to
// properties; failures end the scan with "admin.invalid_admin_op".
#include "framework/admin/AdminMembers.h"
#include "tests/framework/admin/AdminTestSupport.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;
using admintest::GuiCall;
using admintest::Json;

namespace {

class AdminMembersTest : public admintest::ConsoleFixture {
protected:
    size_t CountButtons(const std::string& text) {
        size_t n = 0;
        for (const auto& b : gui_.Of(GuiCall::Button)) n += b.text == text;
        return n;
    }
};

// A small exposed object, described the way a game class would describe itself.
struct Door : IAdminExposed {
    std::vector<std::string> calls;
    float width = 1.5f;
    std::string AdminTypeName() const override { return "Door"; }
    // The callbacks capture `this`, so a `Door` must stay alive as long as the console may call
    // them.
    void DescribeAdminMembers(AdminMemberList& m) override {
        m.Method("Open", [this] { calls.push_back("Open()"); });
        // The defaults fill the inputs at first and are what "Execute" passes if nothing is
        // edited.
        m.Method("Knock", {AdminParam::Of<int32_t>("times", 5), AdminParam::Of<bool>("loud", true)},
                 [this](const AdminArgs& a) {
                     // Arguments are read by position with the declared type, so the indexes and
                     // types here must match the parameter list above.
                     calls.push_back("Knock(" + std::to_string(AdminArg<int32_t>(a, 0)) + "," +
                                     (AdminArg<bool>(a, 1) ? "true" : "false") + ")");
                 });
        m.Method("Close", [this] { calls.push_back("Close()"); });
        // The getter supplies the text shown and the setter receives the parsed input.
        // `std::get<float>` throws if the value holds another type, so it has to agree with
        // `AdminType::Float()`.
        m.Property("Width", AdminType::Float(), [this] { return AdminValue(width); },
                   [this](const AdminValue& v) { width = std::get<float>(v); });
    }
};

} // namespace

TEST_F(AdminMembersTest, MethodsBecomeButtonsAndGroupsInDeclarationOrderAndPropertiesInputs) {
    Door door;
    AdminCanvas& c = MakeConsole();
    c.ScanAdminMembers(door);
    c.ScanAdminMembers(AdminMemberSource{"Quiet", {}});  // an object without members adds nothing
    c.SetMainPanelActive(true);
    auto& kids = c.ApplicativeSeg()->Children();
    // One child for each method or property, in the order methods first and then properties. The
    // group counts as one child, whatever the number of its inputs.
    ASSERT_EQ(kids.size(), 4u);  // Open, the Knock group, Close, the Width input
    EXPECT_EQ(kids[1]->TypeName(), std::string("GroupSegment"));
    // Knock has two parameters, so 1 + 2 = 3.
    EXPECT_FLOAT_EQ(kids[1]->Units, 3);  // 1 + one per parameter

    // The group: a number input showing 5, a "True" toggle and "Execute".
    c.ApplicativeSeg()->Units = 20;  // room to draw every row
    Pass();
    Pass();
    EXPECT_TRUE(gui_.Has(GuiCall::Label, "Door.Knock()"));
    // Input labels start with the type's name, `Int32`, `Boolean` or `Single` (for `float`),
    // followed by the parameter's name, or by object and property.
    EXPECT_EQ(FieldNextTo("Int32 times"), "5");
    EXPECT_EQ(ButtonNextTo("Boolean loud")->text, "True");
    EXPECT_EQ(FieldNextTo("Single Door.Width"), "1.5");

    ASSERT_TRUE(Click("Execute Door.Open()"));
    // The text has to match in full: a method without parameters has its name on the button, while
    // the group's button says just "Execute".
    ASSERT_TRUE(Click("Execute"));  // without editing: the defaults
    // Editing one input leaves the other at its default, so the next call is Knock(7,true).
    ASSERT_TRUE(TypeNextTo("Int32 times", "7"));
    ASSERT_TRUE(Click("Execute"));
    ASSERT_TRUE(Click("Execute Door.Close()"));
    EXPECT_EQ(door.calls, (std::vector<std::string>{"Open()", "Knock(5,true)", "Knock(7,true)", "Close()"}));

    // The typed text is parsed to a float and goes through the property's setter into the object
    // itself.
    ASSERT_TRUE(TypeNextTo("Single Door.Width", "2.25"));
    EXPECT_FLOAT_EQ(door.width, 2.25f);

    // A second opening adds nothing again.
    c.SetMainPanelActive(false);
    c.SetMainPanelActive(true);
    EXPECT_EQ(c.ApplicativeSeg()->Children().size(), 4u);
    EXPECT_EQ(EventCount("admin.invalid_admin_op"), 0u);
}

// Registrations are not merged: 4 controls for each of the two gives 8, all bound to the same
// object.
TEST_F(AdminMembersTest, AnObjectRegisteredTwiceGetsItsControlsTwice) {
    Door door;
    AdminCanvas& c = MakeConsole();
    c.ScanAdminMembers(door);
    c.ScanAdminMembers(door);
    c.SetMainPanelActive(true);
    EXPECT_EQ(c.ApplicativeSeg()->Children().size(), 8u);
}

TEST_F(AdminMembersTest, FailuresReportAndEndTheScanKeepingWhatCameBefore) {
    // `memberKey` is the field of the report that names the member; it differs between methods and
    // properties.
    struct Case {
        const char* name;
        std::function<void(AdminMemberList&)> bad;
        const char* memberKey;
        const char* member;
        const char* type;
    };
    const std::vector<Case> cases = {
        {"value parameter without a default",
         [](AdminMemberList& m) { m.Method("Jump", {AdminParam::Of<int32_t>("height")}, [](const AdminArgs&) {}); },
         "methodName", "Jump", "Int32"},
        {"unsupported parameter type",
         [](AdminMemberList& m) {
             // The type carries its own name, which is what the report must show as
             // "propertyType".
             m.Method("Load", {AdminParam{"levels", AdminType::Unsupported("Int32[]"), std::nullopt}}, [](const AdminArgs&) {});
         },
         "methodName", "Load", "Int32[]"},
        {"property whose read throws",
         [](AdminMemberList& m) {
             // The getter throws as soon as the input is built, so the failure falls within the
             // scan and not in a later pass.
             m.Property("Broken", AdminType::Int32(), []() -> AdminValue { throw std::runtime_error("no value"); }, {});
         },
         "propertyName", "Broken", "Int32"},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.name);
        AdminCanvas& c = MakeConsole();
        c.ScanAdminMembers(AdminMemberSource{"Before", [](AdminMemberList& m) { m.Method("Ok", [] {}); }});
        // The failing member sits between two good ones, which shows how far the scan got within
        // this object.
        c.ScanAdminMembers(AdminMemberSource{"Bad", [&](AdminMemberList& m) {
                                                 m.Method("First", [] {});
                                                 tc.bad(m);
                                                 m.Method("Never", [] {});
                                             }});
        // Its button must not appear in any case: a failure ends the scan for the objects still to
        // come, not just for the one that failed.
        c.ScanAdminMembers(AdminMemberSource{"After", [](AdminMemberList& m) { m.Method("Later", [] {}); }});
        // The events of earlier cases are still counted, so the test compares with the number
        // before this opening.
        const size_t before = EventCount("admin.invalid_admin_op");
        c.SetMainPanelActive(true);
        EXPECT_EQ(EventCount("admin.invalid_admin_op"), before + 1);
        Json data = LastData("admin.invalid_admin_op");
        EXPECT_EQ(data["instanceType"], "Bad");
        EXPECT_EQ(data[tc.memberKey], tc.member);
        EXPECT_EQ(data["propertyType"], tc.type);
        EXPECT_TRUE(data["err"].contains("message"));
        // Methods come before properties, so "Never" was built before a property failed.
        std::vector<std::string> texts;
        c.ApplicativeSeg()->Units = 20;
        Pass();
        for (const auto& b : gui_.Of(GuiCall::Button))
            if (b.text.rfind("Execute", 0) == 0) texts.push_back(b.text);
        // What was built before the failure stays. A failing method stops the scan ahead of
        // "Never"; a failing property comes after all of the object's methods, so "Never" is there
        // too.
        std::vector<std::string> expected = {"Execute Before.Ok()", "Execute Bad.First()"};
        if (std::string(tc.memberKey) == "propertyName") expected.push_back("Execute Bad.Never()");
        EXPECT_EQ(texts, expected);
        // Removes this case's console, so that its controls and registered sources do not carry
        // over into the next one.
        for (auto& r : objects_) engine::DestroyImmediate(r.Get());
        objects_.clear();
        engine::World::Current().FlushDestroys();
    }
}
