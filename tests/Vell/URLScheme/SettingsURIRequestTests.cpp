/*
 * Checks how a vell URL becomes a request: a route chosen by the host and filled from the query,
 * with an optional bundle id carried beside it. A table of URLs is parsed and compared with whole
 * route values, so a wrong field fails just as a wrong route does. The last test takes each action
 * value to its name and back.
 */
#include "Vell/URLScheme/SettingsURIRequest.h"

#include <gtest/gtest.h>

namespace vell {
namespace {

namespace route = SettingsURIRoute;

// The parse result is dereferenced unchecked, so the text has to be a valid URL.
SettingsURIRequest parsed(const char* text) { return SettingsURIRequest(*URL::parse(text)); }

TEST(SettingsURIRequestTest, TheLowerCasedHostChoosesTheRouteAndItsQueryItemsFillIt) {
    // Of two key items the first wins. A bare key without a value counts as missing and makes the
    // request malformed, while display= is kept as an empty string. Only lower-case true turns
    // broadcast on, so TRUE reads as false. An opaque URL such as vell:settings has no host and
    // ends as unrecognized with an empty name.
    const struct {
        const char* url;
        route::Route route;
    } cases[] = {
        {"VELL://SET?key=autoRehide&value=false", route::Set{"autoRehide", "false", std::nullopt}},
        {"vell://set?key=showOnClick&key=showOnHover&value=true", route::Set{"showOnClick", "true", std::nullopt}},
        {"vell://set?key=useZelBar&value=true&display=ABC", route::Set{"useZelBar", "true", "ABC"}},
        {"vell://set?key=autoRehide", route::Malformed{"set"}},
        {"vell://set?key&value=1", route::Malformed{"set"}},
        {"vell://toggle", route::Malformed{"toggle"}},
        {"vell://Toggle?key=autoRehide&display=", route::Toggle{"autoRehide", ""}},
        {"vell://get", route::Get{}},
        {"vell://get?key=version&broadcast=TRUE", route::Get{"version", std::nullopt, std::nullopt, false, std::nullopt}},
        {"vell://get?key=all&broadcast=true&callback=app%3A%2F%2Fr&requestId=7&display=D",
         route::Get{"all", "D", "app://r", true, "7"}},
        {"vell://authorize?key=ignored", route::Authorize{}},
        {"vell://toggle-hidden", route::Action{SettingsURIAction::toggleHidden}},
        {"vell://TOGGLE-ALWAYS-HIDDEN", route::Action{SettingsURIAction::toggleAlwaysHidden}},
        {"vell://search", route::Action{SettingsURIAction::search}},
        {"vell://toggle-vellbar", route::Action{SettingsURIAction::toggleVellbar}},
        {"vell://toggle-application-menus", route::Action{SettingsURIAction::toggleApplicationMenus}},
        {"vell://open-settings/anything?x=1#y", route::Action{SettingsURIAction::openSettings}},
        {"vell://frobnicate?x=1", route::Unrecognized{"frobnicate"}},
        {"vell:settings", route::Unrecognized{""}},
    };
    for (const auto& testCase : cases) EXPECT_EQ(parsed(testCase.url).route, testCase.route) << testCase.url;
}

TEST(SettingsURIRequestTest, TheBundleIdItemTravelsAlongUnlessEmpty) {
    EXPECT_EQ(parsed("vell://toggle-hidden?bundleId=com.example.app").bundleIdOverride, "com.example.app");
    // An empty bundle id counts as absent, unlike an empty display, which the route keeps.
    EXPECT_EQ(parsed("vell://set?key=a&value=b&bundleId=").bundleIdOverride, std::nullopt);
    EXPECT_EQ(parsed("vell://search").bundleIdOverride, std::nullopt);
}

TEST(SettingsURIRequestTest, ActionsAreNamedByTheirExactHosts) {
    for (const SettingsURIAction action :
         {SettingsURIAction::toggleHidden, SettingsURIAction::toggleAlwaysHidden, SettingsURIAction::search,
          SettingsURIAction::toggleVellbar, SettingsURIAction::toggleApplicationMenus, SettingsURIAction::openSettings}) {
        EXPECT_EQ(settingsURIAction(rawValue(action)), action) << rawValue(action);
    }
    // The lookup does not fold case, so the host must be lowered before it gets here.
    EXPECT_EQ(settingsURIAction("Search"), std::nullopt);
    EXPECT_EQ(settingsURIAction(""), std::nullopt);
}

}  // namespace
}  // namespace vell
