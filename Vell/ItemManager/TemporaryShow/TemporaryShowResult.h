#pragma once

namespace vell {

// How a temporary show ended: the item could not be moved into the visible section, it was moved and then
// clicked or pressed, or it was moved but both clicks failed.
enum class TemporaryShowResult { showFailed, movedAndClicked, movedButClickFailed };

}  // namespace vell
