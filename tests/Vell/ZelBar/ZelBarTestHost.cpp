/*
 * Answers the bar's requests from fields a test sets beforehand and appends a line of text for
 * most of them to `asked`. Tests compare these lines word for word and in order, so both the
 * wording and the moment of noting matter. The asynchronous answers finish without waiting, except
 * the wait for the bar when a window is set.
 */
#include "tests/Vell/ZelBar/ZelBarTestHost.h"

#include "Platform/Graphics/CGImage.h"

#include <algorithm>

namespace vell::test {

namespace {

// 48 pixels of 4 bytes make a row of 192 bytes, and the buffer must hold 48 such rows. All zeros
// means zero alpha, so it is fully transparent; shown at scale 2 it measures 24 points.
ImageRef clearTestPicture() {
    return CGImage::create({48, 48, 8, 32, 48 * 4, ColorSpace::sRGB, kPremultipliedLast32Big},
                           std::vector<std::uint8_t>(48 * 48 * 4, 0));
}

std::string sectionWord(MenuBarSectionName section) { return std::string(rawValue(section)); }

}  // namespace

// Section and display are ignored, so every bar gets the same content. The display configuration
// is read through `this` on each call: a test may change it later, but the host must outlive
// whatever uses these callbacks.
ZelBarContentView::Dependencies ZelBarTestHost::zelBarContentDependencies(
    Platform& platform, const Observable<std::optional<MenuBarAverageColorInfo>>& colorInfo, MenuBarSectionName, DisplayID) {
    return {.configuration = configuration,
            .activeSpace = activeSpace,
            .colorInfo = colorInfo,
            .itemCache = items,
            .workspace = platform.workspace(),
            .host = platform.host(),
            .screens = platform.screens(),
            .displayConfiguration = [this](DisplayID) { return display; },
            .observeDisplayConfigurations = nullptr,
            .menuBarHeightEstimate = [](const Screen&) { return 24.0; },
            .tooltipDelay = [] { return 0.5; },
            .prefersAppIcon = [] { return false; },
            .image = [](const MenuBarItemTag&) { return std::optional(CapturedImage{clearTestPicture(), 2}); },
            .fallbackIcon = [](const MenuBarItem&) { return ImageRef(); },
            .itemActions = [](const MenuBarItem&) { return ZelBarItemViewModel::Actions{}; },
            .permissionsCheck = {}};
}

bool ZelBarTestHost::prepareImagesForDisplay(DisplayID display, MenuBarSectionName section) {
    asked.push_back("prepare " + sectionWord(section) + " " + std::to_string(display));
    return warmCache;
}

Task<void> ZelBarTestHost::rehideTemporarilyShownItems() {
    // The co_return below makes this a coroutine even though it awaits nothing.
    asked.push_back("rehide");
    co_return;
}

Task<void> ZelBarTestHost::cacheItemsIfNeeded() {
    asked.push_back("cache");
    co_return;
}

Task<void> ZelBarTestHost::recaptureSection(MenuBarSectionName section, DisplayID display) {
    asked.push_back("recapture " + sectionWord(section) + " " + std::to_string(display));
    co_return;
}

void ZelBarTestHost::hideSection(MenuBarSectionName section) {
    // Noted before the callback runs, so anything the callback triggers comes later in the list.
    asked.push_back("hide " + sectionWord(section));
    if (onHideSection) onHideSection(section);
}

Task<void> ZelBarTestHost::waitUntilZelBarInvisible(Duration timeout) {
    // The line is noted after the wait, whether the bar vanished or the time ran out, so it marks
    // when the click may go on.
    if (barWindow) co_await waitUntilInvisible(*barWindow, timeout);
    asked.push_back("bar gone");
}

Task<std::vector<MenuBarItem>> ZelBarTestHost::onScreenMenuBarItems(DisplayID display) {
    asked.push_back("enumerate " + std::to_string(display));
    // Hands out a copy, so the same items answer the next click too.
    co_return onScreen;
}

bool ZelBarTestHost::isWindowOnAnyDisplay(WindowID window) const {
    // Leaves no line in `asked`, so the expected lists do not show this question.
    return std::ranges::find(windowsOnDisplays, window) != windowsOnDisplays.end();
}

Task<void> ZelBarTestHost::clickInPlace(MenuBarItem item, std::uint32_t button) {
    asked.push_back("click " + std::to_string(item.windowID) + " button " + std::to_string(button));
    // Throws a copy: the error stays set and later clicks fail as well until a test clears it.
    if (clickError) throw *clickError;
    co_return;
}

Task<TemporaryShowResult> ZelBarTestHost::temporarilyShow(MenuBarItem item, std::uint32_t button,
                                                          std::optional<DisplayID> display, bool clickPromptly) {
    // A missing display is written as 0. Window 501, button 0, display 3 and a prompt click give
    // "temporarily show 501 button 0 on 3 promptly".
    asked.push_back("temporarily show " + std::to_string(item.windowID) + " button " + std::to_string(button) +
                    " on " + std::to_string(display.value_or(0)) + (clickPromptly ? " promptly" : ""));
    co_return temporaryShowResult;
}

}  // namespace vell::test
