#pragma once

#include "Platform/AppKit/ColorPanel.h"
#include "Platform/PlatformBinding.h"
#include "Vell/MenuBar/Appearance/MenuBarAppearanceManager.h"
#include "Vell/UI/Appearance/MenuBarAppearanceEditorKit.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Simulator/SimulatedMacFixture.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"

#include <QCoreApplication>
#include <QVBoxLayout>

#include <functional>
#include <vector>

namespace vell::test {

// A value as an editor's caller keeps it, with every write recorded and, after each, `afterWrite` run (where a
// test's owner refreshes the control).
template <class Value>
struct RecordedValue {
    Value value;
    std::vector<Value> written;
    std::function<void()> afterWrite;

    ViewBinding<Value> binding() {
        return {[this] { return value; },
                [this](Value next) {
                    written.push_back(value = std::move(next));
                    if (afterWrite) afterWrite();
                }};
    }
};

// The editor's controls on the simulated MacBook, light until a test switches it, with the application's appearance
// manager and the shared colour panel, through the window layer.
class AppearanceEditorTest : public sim::test::SimulatedMacTest {
protected:
    ~AppearanceEditorTest() override {
        panel.close();
        settleAll();
    }

    void settleAll() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    void switchAppearance(const char* appearance) {
        world.setAppearance(appearance);
        settleAll();
    }

    QApplication& application = offscreenApplication();
    PlatformBinding binding{platform};
    WindowLayer layer{platform, loop};
    FreshStandardDefaults standardDefaults;
    MenuBarAppearanceManager manager{standardDefaults.defaults()};
    ColorPanel& panel = ColorPanel::shared();
    MenuBarAppearanceEditorContext context{manager, platform.host(), platform.events(), panel};
};

// Editors placed one below the other in a window of the application, frontmost so that the colour panel and the
// person's clicks reach it.
class AppearanceEditorWindowTest : public AppearanceEditorTest {
protected:
    AppearanceEditorWindowTest() {
        world.activate(vellPid());
        window.setGeometry(100, 100, 520, 700);
        column->setContentsMargins(0, 0, 0, 0);
    }

    template <class Editor>
    Editor& place(Editor* editor) {
        column->addWidget(editor);
        window.show();
        settleAll();
        return *editor;
    }
    // Whether the row of that name shows while the window does.
    bool rowShows(const QWidget& editor, const char* name) const {
        const auto* row = editor.findChild<QWidget*>(name);
        return row && row->isVisibleTo(&window);
    }

    QWidget window;
    QVBoxLayout* column = new QVBoxLayout(&window);
};

}  // namespace vell::test
