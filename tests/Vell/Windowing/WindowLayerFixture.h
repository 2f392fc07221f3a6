#pragma once

#include "Platform/PlatformBinding.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string>

namespace vell::test {

// A pixel's red, green, blue and alpha.
using Colour = std::array<std::uint8_t, 4>;

// A window that paints itself in one colour.
class ColourWidget : public QWidget {
public:
    explicit ColourWidget(QColor colour) : colour_(colour) { setWindowTitle("Colour"); }
    void setColour(QColor colour) {
        colour_ = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), colour_); }

private:
    QColor colour_;
};

// Counts the events of one type that reach the widget it watches.
class EventCounter : public QObject {
public:
    EventCounter(QWidget& watched, QEvent::Type type) : type_(type) { watched.installEventFilter(this); }
    int count() const { return count_; }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        count_ += event->type() == type_;
        return false;
    }

private:
    const QEvent::Type type_;
    int count_ = 0;
};

// Qt windows of this process on the simulated MacBook (scale 2) through the window layer, in virtual time.
class WindowLayerTest : public sim::test::SimulatedMacTest {
protected:
    // Qt's own events and the loop's work, until both are done.
    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    // The window server's window of this process with the title; null when there is none.
    const sim::Window* listed(const std::string& title) const {
        for (const sim::WindowNumber number : world.windows().frontToBack()) {
            const sim::Window* window = world.windows().find(number);
            if (window->owner == vellPid() && window->title == title) return window;
        }
        return nullptr;
    }
    static Rect boundsOf(const QWidget& widget) {
        const QRect geometry = widget.geometry();
        return makeRect(geometry.x(), geometry.y(), geometry.width(), geometry.height());
    }
    static Colour colourAt(const sim::ItemImage& image, int x, int y) {
        const auto offset = (static_cast<std::size_t>(y) * image.width + x) * 4;
        return {image.rgba[offset], image.rgba[offset + 1], image.rgba[offset + 2], image.rgba[offset + 3]};
    }
    void showColour(const std::string& title = "Colour") {
        colour.setWindowTitle(QString::fromStdString(title));
        colour.setGeometry(300, 200, 120, 80);
        colour.show();
        settleWindows();
    }
    // The person clicks the middle of the widget, `count` times.
    void click(const QWidget& widget, int count = 1, EventFlags modifiers = {}) {
        const QPoint middle = widget.mapToGlobal(widget.rect().center());
        world.click({static_cast<double>(middle.x()), static_cast<double>(middle.y())}, MouseButton::left, count, modifiers);
        settleWindows();
    }

    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    ColourWidget colour{Qt::red};
};

}  // namespace vell::test
