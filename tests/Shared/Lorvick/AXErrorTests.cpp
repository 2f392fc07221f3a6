/*
 * Pins down the error type by itself, with no simulated platform behind it. A raw code is cast to
 * the enumeration and wrapped, and its text, its raw value and its equality are compared. A last
 * test fixes which codes a read may turn into an empty result.
 */
#include "Shared/Lorvick/AXError.h"

#include <gmock/gmock.h>

namespace vell::lorvick {
namespace {

TEST(AXErrorTest, DescribesEachCodeByItsName) {
    // The codes run without a gap from -25200 down to -25214. The last two rows lie just outside,
    // at -25215 and 1, and show that an unlisted code still gets a description.
    const std::vector<std::pair<std::int32_t, std::string>> names{
        {0, "Success"},
        {-25200, "Failure"},
        {-25201, "IllegalArgument"},
        {-25202, "InvalidUIElement"},
        {-25203, "InvalidUIElementObserver"},
        {-25204, "CannotComplete"},
        {-25205, "AttributeUnsupported"},
        {-25206, "ActionUnsupported"},
        {-25207, "NotificationUnsupported"},
        {-25208, "NotImplemented"},
        {-25209, "NotificationAlreadyRegistered"},
        {-25210, "NotificationNotRegistered"},
        {-25211, "APIDisabled"},
        {-25212, "NoValue"},
        {-25213, "ParameterizedAttributeUnsupported"},
        {-25214, "NotEnoughPrecision"},
        {-25215, "<Unknown>"},
        {1, "<Unknown>"},
    };
    for (const auto& [code, name] : names) {
        const AXError error(static_cast<AXErrorCode>(code));
        EXPECT_EQ(error.description(), "AXError." + name);
        // Compares characters, not pointers; the temporary string lives until the end of the
        // statement.
        EXPECT_STREQ(error.what(), ("AXError." + name).c_str());
        EXPECT_EQ(error.rawValue(), code);
    }
}

TEST(AXErrorTest, IsOfTheAccessibilityDomainAndEqualByCode) {
    EXPECT_EQ(AXError::domain, "ApplicationServices.AXError");
    EXPECT_EQ(AXError(AXErrorCode::cannotComplete), AXError(AXErrorCode::cannotComplete));
    EXPECT_NE(AXError(AXErrorCode::cannotComplete), AXError(AXErrorCode::invalidUIElement));
}

TEST(AXErrorTest, OnlyNoValueAndUnsupportedAttributeMeanAnEmptyRead) {
    EXPECT_TRUE(meansNoValue(AXErrorCode::noValue));
    EXPECT_TRUE(meansNoValue(AXErrorCode::attributeUnsupported));
    // These failures must stay errors, or a vanished element would read like an absent value.
    EXPECT_FALSE(meansNoValue(AXErrorCode::invalidUIElement));
    EXPECT_FALSE(meansNoValue(AXErrorCode::cannotComplete));
    EXPECT_FALSE(meansNoValue(AXErrorCode::illegalArgument));
}

}  // namespace
}  // namespace vell::lorvick
