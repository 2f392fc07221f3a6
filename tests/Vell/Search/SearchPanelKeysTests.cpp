/*
 * Checks the two pure decisions behind the panel's keyboard handling: which action a key code with
 * its modifiers asks for, and what Escape does in a given state. Both are plain function calls
 * without a panel or event loop. Two tests walk a table of named cases, and SCOPED_TRACE puts the
 * case's name into a failure's message.
 */
#include "Vell/Search/SearchPanelKeys.h"

#include <gtest/gtest.h>

namespace vell::test {
namespace {

TEST(SearchPanelKeysTest, OnlyCommandAloneWithEOrCommaBelongsToThePanel) {
    constexpr std::int64_t kEKey = 14;
    constexpr std::int64_t kCommaKey = 43;
    // Extra modifiers matter as much as missing ones: Command-Shift-E holds Command and E and must
    // still pass.
    const struct {
        const char* what;
        std::int64_t keyCode;
        Modifiers modifiers;
        SearchPanelKeyAction action;
    } cases[] = {
        {"Command-E", kEKey, Modifiers::command, SearchPanelKeyAction::beginRename},
        {"Command-comma", kCommaKey, Modifiers::command, SearchPanelKeyAction::openSettings},
        {"Command-Shift-E", kEKey, Modifiers::command | Modifiers::shift, SearchPanelKeyAction::pass},
        {"Command-Option-comma", kCommaKey, Modifiers::command | Modifiers::option, SearchPanelKeyAction::pass},
        {"Control-E", kEKey, Modifiers::control, SearchPanelKeyAction::pass},
        {"E alone", kEKey, Modifiers{}, SearchPanelKeyAction::pass},
        {"Command-R", 15, Modifiers::command, SearchPanelKeyAction::pass},
        {"Escape", 53, Modifiers{}, SearchPanelKeyAction::pass},
    };
    for (const auto& [what, keyCode, modifiers, action] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(searchPanelKeyAction(keyCode, modifiers), action);
    }
}

TEST(SearchPanelKeysTest, CapsLockAndTheFunctionKeyDoNotSpoilCommandAlone) {
    const auto capsLock = static_cast<EventFlags>(0x10000);
    const auto function = static_cast<EventFlags>(0x800000);
    // Command is set together with two other bits, so beginRename comes out only if those bits are
    // dropped or ignored on the way to the comparison.
    const EventFlags flags = EventFlags::command | capsLock | function;
    EXPECT_EQ(searchPanelKeyAction(14, Modifiers::fromNSEventFlags(flags)), SearchPanelKeyAction::beginRename);
}

TEST(SearchPanelKeysTest, EscapeEndsAnEditThenClosesOnAnEmptyOrRememberedQueryElseClearsIt) {
    // The second row sets all three conditions and still expects endEdit, so editing has to be
    // tested before the query.
    const struct {
        const char* what;
        bool editing;
        bool emptyQuery;
        bool remembers;
        SearchPanelEscape escape;
    } cases[] = {
        {"editing a name", true, false, false, SearchPanelEscape::endEdit},
        {"editing, remembered query", true, true, true, SearchPanelEscape::endEdit},
        {"empty query", false, true, false, SearchPanelEscape::close},
        {"query, remembered", false, false, true, SearchPanelEscape::close},
        {"query, not remembered", false, false, false, SearchPanelEscape::clearQuery},
    };
    for (const auto& [what, editing, emptyQuery, remembers, escape] : cases) {
        SCOPED_TRACE(what);
        EXPECT_EQ(searchPanelEscape(editing, emptyQuery, remembers), escape);
    }
}

}  // namespace
}  // namespace vell::test
