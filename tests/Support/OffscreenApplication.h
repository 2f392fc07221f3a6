#pragma once

#include <QApplication>

namespace vell::test {

// The test executable's QApplication, on Qt's offscreen platform so that widgets draw without a display; made
// on first use and kept until the process ends.
QApplication& offscreenApplication();

}  // namespace vell::test
