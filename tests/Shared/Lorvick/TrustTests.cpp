/*
 * Checks both ways to ask for accessibility trust, a free function and a static method, against
 * one count of prompts: it stays at 0 for a silent query, rises to 1 for a prompting one, and does
 * not move once trust is granted.
 */
#include "Shared/Lorvick/CheckIsProcessTrusted.h"
#include "tests/Shared/Lorvick/LorvickFixture.h"

namespace vell::lorvick {
namespace {

using TrustTest = test::LorvickTest;

TEST_F(TrustTest, AsksThePlatformAndLetsItPromptOnlyWhenToldTo) {
    EXPECT_FALSE(checkIsProcessTrusted(false));
    EXPECT_EQ(world.accessibilityPromptCount("com.dravik.Vell"), 0);
    EXPECT_FALSE(UIElement::isProcessTrusted(true));
    EXPECT_EQ(world.accessibilityPromptCount("com.dravik.Vell"), 1);

    world.setAccessibilityTrusted("com.dravik.Vell", true);
    EXPECT_TRUE(checkIsProcessTrusted(false));
    EXPECT_TRUE(UIElement::isProcessTrusted(true));
    EXPECT_EQ(world.accessibilityPromptCount("com.dravik.Vell"), 1) << "a trusted process is not asked about";
}

}  // namespace
}  // namespace vell::lorvick
