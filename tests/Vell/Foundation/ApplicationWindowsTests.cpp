/*
 * Checks that windowWithIdentifier finds a top-level widget by its exact object name, whether or
 * not it is shown.
 */
#include "Vell/Foundation/ApplicationWindows.h"

#include "tests/Support/VirtualTimeFixture.h"
#include "tests/Support/OffscreenApplication.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

class ApplicationWindowsTest : public test::VirtualTimeFixture {
protected:
    QApplication& application = test::offscreenApplication();
};

TEST_F(ApplicationWindowsTest, FindsAWindowByItsWholeIdentifier) {
    QWidget settings;
    settings.setObjectName("SettingsWindow");
    QWidget unnamed;
    // A widget with a parent is no window, so its name must not be found. Declared after its
    // parent, it is destroyed first; otherwise the parent would delete a stack object.
    QWidget child(&settings);
    child.setObjectName("SettingsPane");

    EXPECT_EQ(windowWithIdentifier("SettingsWindow"), &settings) << "hidden windows count too";
    for (const char* identifier : {"settingsWindow", "SettingsWindow ", "Settings", "SettingsPane", ""}) {
        EXPECT_EQ(windowWithIdentifier(identifier), nullptr) << identifier;
    }
}

}  // namespace
}  // namespace vell
