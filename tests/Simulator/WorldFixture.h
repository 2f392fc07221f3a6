#pragma once

#include "Simulator/Model/World.h"
#include "tests/Support/TemporaryHome.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vell::sim::test {

// A world on the test's main loop, in virtual time, with helpers to build it and to act as the person at
// the mouse.
class WorldTest : public vell::test::VirtualTimeFixture {
protected:
    // A 14-inch MacBook Pro display: 1512 by 982 points, a 190-point notch, a 37-point menu bar.
    static DisplayDescription macBookDisplay();
    static DisplayDescription plainDisplay(double width = 1000);

    Pid launch(const std::string& bundleIdentifier);
    // A fixed-width item, so frames are easy to predict.
    StatusItemID addItem(Pid owner, const std::string& autosaveName, std::optional<double> position = std::nullopt,
                         double length = 30, bool movable = true);

    const Window& windowOf(StatusItemID item) const;
    Rect frameOf(StatusItemID item) const { return windowOf(item).bounds; }
    std::optional<double> storedPosition(StatusItemID item) const;
    // Autosave names of the display's items, left to right.
    std::vector<std::string> barOrder(DisplayID display) const;

    // A Command-press aimed at the item's window (at its centre), a drag to `to` and a release there. The
    // destination is worked out once the item is picked up, when the others have closed the gap it left.
    void commandDrag(StatusItemID item, const std::function<Point()>& destination);
    void commandDrag(StatusItemID item, Point to) {
        commandDrag(item, [to] { return to; });
    }
    void click(Point at, EventType down = EventType::leftMouseDown);
    // Runs everything that is ready on the loop: posted events reach their targets.
    void settle() { time.runUntilIdle(); }
    // Makes the next call of `call` fail with `errorCode`. Holds the world's lock, as the code under test may be
    // using the world from another thread.
    void failNext(const std::string& call, std::int32_t errorCode);

    // The world keeps its defaults in the Preferences folder, here one of the test's own.
    vell::test::TemporaryHome home{"world"};
    World world{loop};
};

}  // namespace vell::sim::test
