#pragma once

#include "Platform/AppKit/SplitView.h"
#include "tests/Support/OffscreenApplication.h"

#include <gtest/gtest.h>

#include <QTest>

#include <memory>
#include <string>

namespace vell::test {

// A shown window holding a split view of a sidebar and a content pane, and the person's hand on its divider.
class SplitViewFixture : public ::testing::Test {
protected:
    SplitViewFixture() {
        window->resize(600, 400);
        splitView->resize(600, 400);
        sidebarView->setMinimumWidth(120);
        contentView->setMinimumWidth(200);
        window->show();
        QApplication::processEvents();
        restoreSizes();
    }

    // A 180-point sidebar and the rest for the content.
    void restoreSizes() { splitView->setSizes(initialSizes()); }
    QList<int> initialSizes() const { return {180, splitView->width() - splitView->handleWidth() - 180}; }

    // Drags the divider after the sidebar `distance` points, as a person would.
    void dragDivider(int distance) {
        QSplitterHandle* handle = splitView->handle(1);
        const QPoint start(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, start);
        QTest::mouseMove(handle, start + QPoint(distance, 0));
        QTest::mouseRelease(handle, Qt::LeftButton, {}, start + QPoint(distance, 0));
        QApplication::processEvents();
    }

    int sidebarWidth() const { return splitView->sizes().at(0); }

    QApplication& application = offscreenApplication();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    SplitView* splitView = new SplitView(window.get());
    QWidget* sidebarView = new QWidget;
    QWidget* contentView = new QWidget;
    SplitViewItem& sidebar = splitView->addItem(sidebarView, SplitViewItem::Behavior::sidebar);
    SplitViewItem& content = splitView->addItem(contentView);
};

}  // namespace vell::test
