// ExceptionWithData keeps its data and prints as "<type>: <message>".
#include "framework/base/ExceptionWithData.h"

#include <gtest/gtest.h>

using namespace Zantic::Zanlib;

namespace {

// Checks that the data survives a throw caught as std::exception, where a dynamic_cast recovers
// it, and that ToString puts the qualified type name first, keeping the colon and space when the
// message is empty.
TEST(ExceptionWithData, ToStringAndData) {
    ExceptionWithData e("Invalid input type", {{"name", "speed"}, {"type", "vector"}});
    EXPECT_EQ(e.ToString(), "Zantic::Zanlib::ExceptionWithData: Invalid input type");
    EXPECT_EQ(e.DataObj["name"], "speed");
    EXPECT_EQ(ExceptionWithData().ToString(), "Zantic::Zanlib::ExceptionWithData: ");
    try {
        throw ExceptionWithData("boom", 3);
    } catch (const std::exception& caught) {
        EXPECT_STREQ(caught.what(), "boom");
        EXPECT_EQ(dynamic_cast<const ExceptionWithData&>(caught).DataObj, 3);
    }
}

} // namespace
