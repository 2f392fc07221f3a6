/*
 * Presents the open panel on a real window and answers it through the Qt dialog behind it.
 * `present` starts the sheet and finds the dialog among the window's children, and the panel's
 * completion callback fills `ended`. A test checks the dialog's settings, accepts or rejects it,
 * then reads the result.
 */
#include "Platform/AppKit/OpenPanel.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/TemporaryFolder.h"

#include <gmock/gmock.h>

#include <QFileDialog>
#include <QWidget>

#include <fstream>
#include <optional>

namespace vell::test {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// The open panel on a window of its own, answered as the person would through the dialog's widgets.
class OpenPanelTest : public ::testing::Test {
protected:
    OpenPanelTest() {
        // The files hold plain text, not image data; the tests go by their names.
        for (const char* name : {"a.png", "b.png"}) std::ofstream(folder.path() / name) << "picture";
        window.show();
    }

    // The dialog is found by its object name. Throwing when there is none ends the test there, so
    // callers can use the reference without a check.
    QFileDialog& present(const OpenPanel& panel) {
        panel.beginSheetModal(window, [this](OpenPanelResult result) { ended = std::move(result); });
        auto* dialog = window.findChild<QFileDialog*>("openPanel");
        if (!dialog) throw std::runtime_error("no open panel");
        return *dialog;
    }

    // Members are built in the order declared, and Qt needs its application object before any
    // widget, so this must stay above `window`.
    QApplication& application = offscreenApplication();
    TemporaryFolder folder{"open-panel"};
    QWidget window;
    std::optional<OpenPanelResult> ended;
};

TEST_F(OpenPanelTest, ItOffersImagesFromItsStartFolderWithItsPromptAndEndsWithTheChosenFile) {
    OpenPanel panel;
    panel.title = "Choose Icon";
    panel.allowedContentTypes = {kImageContentType};
    panel.directoryURL = folder.path();
    panel.prompt = "Use";
    QFileDialog& dialog = present(panel);
    EXPECT_EQ(dialog.windowModality(), Qt::WindowModal);
    EXPECT_EQ(dialog.windowTitle(), "Choose Icon");
    EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
    EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Use");
    EXPECT_EQ(fs::path(dialog.directory().absolutePath().toStdString()), folder.path());
    ASSERT_EQ(dialog.nameFilters().size(), 1);
    EXPECT_TRUE(dialog.nameFilters().front().contains("*.png")) << dialog.nameFilters().front().toStdString();
    // The sheet does not block: the callback has not run yet, and the result arrives only once the
    // dialog is answered.
    EXPECT_FALSE(ended) << "it returns at once";

    dialog.selectFile(QString::fromStdString((folder.path() / "a.png").string()));
    // `accept` is protected in `QFileDialog`, so it is called by name through the meta-object. On
    // the same thread the call is direct, and `ended` is set by the time it returns.
    QMetaObject::invokeMethod(&dialog, "accept");
    ASSERT_TRUE(ended);
    EXPECT_EQ(ended->response, kModalResponseOK);
    EXPECT_THAT(ended->urls, ElementsAre(folder.path() / "a.png"));
}

TEST_F(OpenPanelTest, SeveralFilesWhenAllowedEveryFileWithoutTypesAndACancelChoosesNothing) {
    OpenPanel panel;
    panel.allowsMultipleSelection = true;
    panel.directoryURL = folder.path();
    QFileDialog& several = present(panel);
    EXPECT_EQ(several.fileMode(), QFileDialog::ExistingFiles);
    EXPECT_FALSE(several.nameFilters().join(' ').contains("*.png")) << "every file offered";
    // Several names are given the way a person types them in the file name field, each in quotes
    // and relative to the start folder.
    several.selectFile("\"a.png\" \"b.png\"");
    QMetaObject::invokeMethod(&several, "accept");
    ASSERT_TRUE(ended);
    EXPECT_THAT(ended->urls, ElementsAre(folder.path() / "a.png", folder.path() / "b.png"));

    // Without the reset, the earlier result could pass for the answer to the cancelled panel.
    ended.reset();
    present(OpenPanel{}).reject();
    EXPECT_EQ(ended, (OpenPanelResult{kModalResponseCancel, {}}));
}

// Access starts even for a path that this test never creates, and each start is paired with a
// stop.
TEST(SecurityScopedResourcesTest, TheSystemsAccessAlwaysStartsForAChosenFile) {
    EXPECT_TRUE(SecurityScopedResources::system().startAccessing("/any/where.png"));
    SecurityScopedResources::system().stopAccessing("/any/where.png");
}

}  // namespace
}  // namespace vell::test
