#pragma once

#include <QWidget>

#include <stdexcept>
#include <string>

namespace vell::test {

// The child of `root` named `name`, as a `Widget`; a test that looks for one that is not there stops.
template <class Widget = QWidget>
Widget& namedPart(const QWidget& root, const char* name) {
    auto* found = root.findChild<Widget*>(name);
    if (!found) throw std::runtime_error(std::string("no ") + name);
    return *found;
}

}  // namespace vell::test
