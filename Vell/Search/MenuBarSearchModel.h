#pragma once

#include "Platform/Concurrency/Observable.h"
#include "Platform/Concurrency/SubscriptionSet.h"
#include "Platform/Concurrency/TaskSet.h"
#include "Platform/Screens/Screen.h"
#include "Platform/WindowServer/WindowServerTypes.h"
#include "Vell/Foundation/FuzzyMatcher.h"
#include "Vell/Items/MenuBarItemTag.h"
#include "Vell/Search/MenuBarSearchItemID.h"
#include "Vell/Vocabulary/MenuBarAverageColorInfo.h"
#include "Vell/Vocabulary/SectionedListItem.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vell {

class SearchPanel;
class Screens;
class WindowCapture;
class WindowServer;
class Workspace;

// What the search panel shows and edits: the query, the rows on show, the highlighted row, a name edit in progress,
// and the average colour of the menu bar on the screen showing the panel, which the model keeps while the panel is
// visible. Owns the fuzzy matcher the list filters with. Writes tell observers only of a real change, except
// `displayedItems`, whose rows have no equality and which a rename writes back unchanged so that every row reads its
// name again. Logs nothing. Main thread only.
class MenuBarSearchModel {
public:
    using ItemID = MenuBarSearchItemID;
    using ListItem = SectionedListItem<ItemID>;

    // What the colour capture reads: the window server's on-screen windows, the wallpaper's owner, screen changes
    // and the windows' images.
    struct Dependencies {
        WindowServer& windowServer;
        Workspace& workspace;
        Screens& screens;
        WindowCapture& windowCapture;
    };

    // The quiet time that folds the screen and visibility changes of one showing into one capture.
    static constexpr Duration kScreenQuietPeriod = std::chrono::milliseconds(100);
    static constexpr FuzzyMatchSettings kFuzzyMatchSettings{
        .location = 0, .distance = 100, .threshold = 0.5, .isCaseSensitive = false};

    explicit MenuBarSearchModel(Dependencies dependencies);
    MenuBarSearchModel(const MenuBarSearchModel&) = delete;
    MenuBarSearchModel& operator=(const MenuBarSearchModel&) = delete;

    Observable<std::string> searchText{std::string()};
    Observable<std::vector<ListItem>> displayedItems{{}, Notify::always};
    Observable<std::optional<ItemID>> selection{std::nullopt};
    // Written by the model alone.
    Observable<std::optional<MenuBarAverageColorInfo>> averageColorInfo{std::nullopt};
    Observable<std::optional<MenuBarItemTag>> editingItemTag{std::nullopt};
    Observable<std::optional<WindowID>> editingItemWindowID{std::nullopt};
    Observable<std::string> editingName{std::string()};
    // Counts the captures started, the hides and the screen changes: a capture applies its colour only when the
    // count has not moved since it started. Written by the model alone.
    Observable<std::int64_t> captureGeneration{0};
    const FuzzyMatcher fuzzyMatcher{kFuzzyMatchSettings};

    // Follows the panel, which must outlive the model's observers: its screen while it is visible, quiet for
    // 0.1 s, starts a capture; hiding it, or a change of the screens, drops the colour and any capture in flight.
    // Replaces the observers of an earlier call.
    void performSetup(SearchPanel& panel);

    // Starts a capture of a strip one point high along the top of the screen's display, its menu-bar window over
    // its wallpaper, at one pixel per point with shadows, whose average colour is applied when it comes. Without
    // either window nothing starts; a failed capture or no usable colour leaves the colour as it was.
    void updateAverageColorInfo(const Screen& screen);

private:
    void invalidateCaptures();

    Dependencies dependencies_;
    SubscriptionSet cancellables_;
    TaskSet captureTasks_;
};

}  // namespace vell
