/*
 * Passes each property on to the status item only when it differs from the last value written
 * through here. Every property has its own remembered value, so changing one does not repeat the
 * others.
 */
#include "Vell/ItemManager/ControlItems/StatusItemWrites.h"

#include "Platform/StatusBar/StatusItem.h"

namespace vell {

namespace {

// Remembered once written: a write that throws is made again the next time.
template <class Value, class Write>
void writeChange(std::optional<Value>& written, const Value& value, Write write) {
    // An empty optional equals no value, so the first write goes through, even for false or 0. The
    // comparison is with the last write and not with the item's present state.
    if (written == value) return;
    write(value);
    written = value;
}

}  // namespace

void StatusItemWrites::setButton(const StatusItemButton& button) {
    writeChange(button_, button, [this](const StatusItemButton& value) { item_.setButton(value); });
}

void StatusItemWrites::setVisible(bool visible) {
    writeChange(visible_, visible, [this](bool value) { item_.setVisible(value); });
}

void StatusItemWrites::setLength(double length) {
    writeChange(length_, length, [this](double value) { item_.setLength(value); });
}

void StatusItemWrites::setWidthConstraintActive(bool active) {
    writeChange(widthConstraintActive_, active, [this](bool value) { item_.setWidthConstraintActive(value); });
}

void StatusItemWrites::setContentWidth(double width) {
    writeChange(contentWidth_, width, [this](double value) { item_.setContentWidth(value); });
}

}  // namespace vell
