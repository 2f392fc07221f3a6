#pragma once

#include "Platform/Concurrency/Task.h"
#include "Platform/Notifications/NotificationCenter.h"
#include "Shared/Diagnostics/DiagnosticLogger.h"
#include "Vell/Settings/AdvancedSettings.h"
#include "Vell/Windowing/WindowLayer.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/StandardDefaults.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/TestDiagnosticEnvironment.h"
#include "tests/Vell/Settings/PermissionsFixture.h"

#include <QCoreApplication>
#include <QDialog>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

namespace vell::test {

// A settings pane's world: the advanced settings of a fresh domain over a diagnostic logger of their own, on a
// simulated Mac in virtual time whose permissions the person decides, the pane shown offscreen in a window of the
// test's through the window layer.
class SettingsPaneTest : public PermissionsTest {
protected:
    ~SettingsPaneTest() override {
        delete window;
        settleWindows();
        logger->setEnabled(false);
    }

    void settleWindows() {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::processEvents();
            settle();
        }
    }
    // Puts `content` in the test's window and shows it.
    template <class Content>
    Content* show(Content* content) {
        window->layout()->addWidget(content);
        window->show();
        settleWindows();
        return content;
    }
    // The alert or dialog shown over the window, if any.
    QDialog* alert() const {
        for (QDialog* dialog : window->findChildren<QDialog*>("alert")) {
            if (dialog->isVisible()) return dialog;
        }
        return nullptr;
    }

    static Task<void> noLoggingResync() { co_return; }

    QApplication& application = offscreenApplication();
    WindowLayer layer{platform, loop};
    FreshStandardDefaults standardDefaults;
    UserDefaults& defaults = standardDefaults.defaults();
    NotificationCenter notifications{loop};
    TemporaryFolder logFolder{"logs"};
    std::shared_ptr<DiagnosticLogger> logger = DiagnosticLogger::create(testDiagnosticEnvironment("Vell", logFolder.path()));
    AdvancedSettings settings{notifications, [] { return noLoggingResync(); }, defaults, logger};
    QWidget* window = [] {
        auto* made = new QWidget;
        made->setGeometry(200, 200, 700, 600);
        new QVBoxLayout(made);
        return made;
    }();
};

}  // namespace vell::test
