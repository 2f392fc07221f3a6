/*
 * Pins two built-in defaults: the icon set, which must equal the image set's own default, and the
 * per-display configurations, which start empty.
 */
#include "Vell/Vocabulary/ControlItemImageSet.h"
#include "Vell/Vocabulary/DisplayZelBarConfiguration.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

TEST(DefaultsSharedDefaultsTest, TheInitialIconIsTheZelCubeSet) {
    const ControlItemImageSet& icon = Defaults::defaultZelIconSet();
    EXPECT_EQ(icon.name, ControlItemImageSet::Name::zelCube);
    EXPECT_EQ(icon.hidden, ControlItemImage::catalog("ZelCubeStroke"));
    EXPECT_EQ(icon.visible, ControlItemImage::catalog("ZelCubeFill"));
    EXPECT_EQ(icon, ControlItemImageSet::defaultImageSet());
    EXPECT_NE(icon.hidden, ControlItemImage::symbol("ZelCubeStroke")) << "an asset is not a symbol of the same name";
    // Equal addresses show that repeated calls return one shared object, not equal copies.
    EXPECT_EQ(&Defaults::defaultZelIconSet(), &icon) << "made once";
}

TEST(DefaultsSharedDefaultsTest, NoDisplayHasSettingsOfItsOwnAtFirst) {
    EXPECT_TRUE(Defaults::defaultDisplayConfigurations().empty());
}

}  // namespace
}  // namespace vell
