/*
 * Checks two lookups of a window by its object name: one also answers with a hidden window, the
 * other only with one that is showing. Both tests make their widgets on the stack, so none is left
 * for a later test to find.
 */
#include "Vell/Windowing/ApplicationWindows.h"

#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

class ApplicationWindowsTest : public test::VirtualTimeFixture {
protected:
    // Initialised before a test body makes its first widget, since Qt cannot construct a QWidget
    // without an application.
    QApplication& application = test::offscreenApplication();
};

TEST_F(ApplicationWindowsTest, FindsAWindowByItsWholeIdentifier) {
    QWidget settings;
    settings.setObjectName("SettingsWindow");
    QWidget unnamed;
    QWidget child(&settings);
    child.setObjectName("SettingsPane");

    EXPECT_EQ(windowWithIdentifier("SettingsWindow"), &settings) << "hidden windows count too";
    // Among these near misses are another case, a trailing space, a bare prefix, and the name of a
    // child, which is no window of its own.
    for (const char* identifier : {"settingsWindow", "SettingsWindow ", "Settings", "SettingsPane", ""}) {
        EXPECT_EQ(windowWithIdentifier(identifier), nullptr) << identifier;
    }
}

TEST_F(ApplicationWindowsTest, AVisibleWindowIsFoundOnlyWhileItShows) {
    QWidget settings;
    settings.setObjectName("SettingsWindow");
    EXPECT_EQ(visibleWindowWithIdentifier("SettingsWindow"), nullptr) << "never shown";
    settings.show();
    EXPECT_EQ(visibleWindowWithIdentifier("SettingsWindow"), &settings);
    EXPECT_EQ(visibleWindowWithIdentifier("Settings"), nullptr);
    settings.hide();
    EXPECT_EQ(visibleWindowWithIdentifier("SettingsWindow"), nullptr) << "hidden again";
}

}  // namespace
}  // namespace vell
