/*
 * Checks which sections the image cache refreshes when the Zel bar is what asks for pictures. The
 * flag in the navigation state says that the bar is presented, while the bar's panel says which
 * section it shows, so the two can be set apart. The outcome is read from the cache's log lines
 * and from its stored pictures.
 */
#include "tests/Vell/App/Support/ImageCacheAppFixture.h"

#include "Vell/MenuBar/MenuBarManager.h"

namespace vell {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The application state's image cache set up, whose Zel bar answers to the state as its host.
class AppStateImageCacheTest : public test::ImageCacheAppTest {
protected:
    AppStateImageCacheTest() { setUpCache(); }
};

TEST_F(AppStateImageCacheTest, TheZelBarAsksForTheSectionItShowsAndAnEmptyListStillApplies) {
    MenuBarManager& menuBar = *appState->menuBarManager();
    appState->navigationState().isZelBarPresented.set(true);
    // A picture for an item that no longer exists is planted first. With zero sections to update
    // nothing new is captured, so its disappearance can come just from the apply step.
    cache.images.set({{tagOf("gone"), picture()}});
    cacheLines.sinceLastLook();

    await(cache.updateCacheForCurrentDemand());
    EXPECT_THAT(cacheLines.sinceLastLook(),
                Contains("DEBUG updateCache: proceeding with cache update for 0 sections (zelBar=true, search=false, "
                         "background=false)"));
    EXPECT_THAT(tagsOf(cache.images.get()), IsEmpty()) << "the apply step ran";

    menuBar.zelBarPanel().setUp(appState);
    // Now the panel itself has a section, and the same request covers one section instead of none.
    menuBar.zelBarPanel().show(MenuBarSectionName::hidden, *platform.screens().mainScreen(), false);
    await(cache.updateCacheForCurrentDemand());
    const auto lines = cacheLines.sinceLastLook();
    EXPECT_THAT(lines, Contains("DEBUG updateCache: proceeding with cache update for 1 sections (zelBar=true, search=false, "
                                "background=false)"));
    EXPECT_THAT(lines, Contains(HasSubstr("sections=[\"hidden section\"]")));
}

}  // namespace
}  // namespace vell
