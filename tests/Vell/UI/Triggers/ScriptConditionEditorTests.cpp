/*
 * Checks that edits in the script condition editor come out as writes of a whole trigger
 * condition, and that the real script chooser drives the platform's open panel. In the first
 * fixture the test holds the condition and hands the editor a getter and a setter, so an edit runs
 * from a field's model through the setter into `writes`, and the getter then serves the new value.
 * The second fixture runs the chooser itself and answers its panel from a queued callback. Both
 * need the offscreen application before any widget is made.
 */
#include "Vell/UI/Triggers/CommitTextField.h"
#include "Vell/UI/Triggers/ScriptConditionEditor.h"
#include "tests/Support/OffscreenApplication.h"
#include "tests/Support/TemporaryFolder.h"
#include "tests/Support/VirtualTimeFixture.h"

#include <gmock/gmock.h>

#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <fstream>
#include <memory>

namespace vell::test {
namespace {

namespace cnd = vell::conditions;
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::Each;
using ::testing::IsEmpty;
using ::testing::Not;

TriggerCondition scriptCondition(std::string path, std::string expectedOutput) {
    return {cnd::ScriptResult{std::move(path), std::move(expectedOutput)}};
}

// The editor offscreen over a condition the test holds, every write recorded; "Choose…" answers what the test
// set.
class ScriptConditionEditorTest : public VirtualTimeFixture {
protected:
    // Members are destroyed only after this body, and in reverse order, so without the reset the
    // window would outlive the condition and the focus that the editor's callbacks reach. The
    // event pass then runs what the teardown queued while the fixture still exists.
    ~ScriptConditionEditorTest() override {
        window.reset();
        QCoreApplication::processEvents();
    }
    ScriptConditionEditor& show() {
        editor = new ScriptConditionEditor(
            {[this] { return condition; },
             [this](TriggerCondition written) {
                 // The copy has to come before the move: swapped, the getter would hand the editor
                 // a moved-from condition.
                 condition = written;
                 writes.push_back(std::move(written));
             }},
            focus, "c0-ABC", [this] { return chosen; }, window.get());
        window->setGeometry(100, 100, 360, 200);
        window->show();
        QCoreApplication::processEvents();
        return *editor;
    }
    // Goes through the field's model instead of key events. `edit` takes the full new text, so
    // "/old" is replaced and not extended.
    static void type(CommitTextField& field, const std::string& text) {
        field.model().focusIn();
        field.model().edit(text);
        field.model().submit();
    }

    // Declared before `window` because members are built in order and a QWidget needs a
    // QApplication first.
    QApplication& application = offscreenApplication();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    TriggerFieldFocus focus{std::nullopt};
    TriggerCondition condition = scriptCondition("", "");
    std::vector<TriggerCondition> writes;
    // What the chooser callback returns; nullopt plays a cancelled panel.
    std::optional<fs::path> chosen;
    ScriptConditionEditor* editor = nullptr;
};

TEST_F(ScriptConditionEditorTest, TheFieldsShowTheirPromptsAndTakeFocusIdentifiersOfTheirOwn) {
    show();
    EXPECT_EQ(editor->pathField()->placeholderText(), "/path/to/script");
    EXPECT_EQ(editor->pathField()->accessibleName(), "Script path");
    EXPECT_EQ(editor->pathField()->model().focusID(), "scriptpath-c0-ABC");
    EXPECT_EQ(editor->expectedOutputField()->placeholderText(), "Leave empty to use exit code 0");
    EXPECT_EQ(editor->expectedOutputField()->accessibleName(), "Expected output (optional)");
    EXPECT_EQ(editor->expectedOutputField()->model().focusID(), "scriptexp-c0-ABC");
    EXPECT_EQ(editor->chooseButton()->text(), "Choose\u2026");
    EXPECT_TRUE(editor->explanation()->text().startsWith("Runs your script about every 30 seconds."));
    EXPECT_TRUE(editor->explanation()->wordWrap());
}

TEST_F(ScriptConditionEditorTest, EachFieldWritesItsOwnPartUntrimmedAndKeepsTheOther) {
    condition = scriptCondition("/old", "ready");
    show();
    EXPECT_EQ(editor->pathField()->text(), "/old");
    type(*editor->pathField(), "  /usr/local/bin/check me.sh ");
    type(*editor->expectedOutputField(), " ok\t");
    // The second write already holds the path from the first, so the editor must start each write
    // from the current condition and not from the one it was built with.
    EXPECT_THAT(writes, ElementsAre(scriptCondition("  /usr/local/bin/check me.sh ", "ready"),
                                    scriptCondition("  /usr/local/bin/check me.sh ", " ok\t")));
}

TEST_F(ScriptConditionEditorTest, ChoosingAFileStoresItsPlainPathAndKeepsTheExpectedOutputACancelChangesNothing) {
    condition = scriptCondition("/old", "ready");
    show();
    chosen = fs::path("/Users/åsa/My Scripts/überprüfen 100%.sh");
    // The path field has the keyboard when the button is clicked, so the single write expected
    // below also shows that the field doesn't put its old "/old" over the chosen path.
    editor->pathField()->setFocus();
    QTest::mouseClick(editor->chooseButton(), Qt::LeftButton);
    EXPECT_THAT(writes, ElementsAre(scriptCondition("/Users/åsa/My Scripts/überprüfen 100%.sh", "ready")));
    EXPECT_EQ(editor->pathField()->text().toStdString(), "/Users/åsa/My Scripts/überprüfen 100%.sh")
        << "the field follows the changed value";

    chosen.reset();
    editor->chooseButton()->click();
    EXPECT_EQ(writes.size(), 1u);
}

TEST_F(ScriptConditionEditorTest, AConditionOfAnotherKindIsWrittenBackUnchanged) {
    condition = {cnd::BatteryBelow{20}};
    show();
    EXPECT_EQ(editor->pathField()->text(), "");
    type(*editor->pathField(), "/bin/true");
    type(*editor->expectedOutputField(), "yes");
    chosen = fs::path("/bin/false");
    editor->chooseButton()->click();
    // `Each` also holds for an empty list, so this line is what proves that the edits reached the
    // setter at all.
    EXPECT_THAT(writes, Not(IsEmpty()));
    EXPECT_THAT(writes, Each(TriggerCondition{cnd::BatteryBelow{20}}));
}

// The platform's open panel as the script chooser runs it, answered through its dialog once it shows.
class ScriptFilePanelTest : public ::testing::Test {
protected:
    // Runs the chooser; `answer` gets the panel once it is up.
    std::optional<fs::path> choose(std::function<void(QFileDialog&)> answer) {
        // Queued before the chooser is called, because that call returns only once the panel is
        // answered; the timer fires from the event loop that runs meanwhile.
        QTimer::singleShot(0, [answer = std::move(answer)] {
            for (QWidget* shown : QApplication::topLevelWidgets()) {
                if (auto* dialog = qobject_cast<QFileDialog*>(shown); dialog && dialog->objectName() == "openPanel") {
                    answer(*dialog);
                    return;
                }
            }
            ADD_FAILURE() << "no open panel";
        });
        return chooseScriptFile();
    }

    QApplication& application = offscreenApplication();
    TemporaryFolder folder{"script-panel"};
};

TEST_F(ScriptFilePanelTest, OneFileOfAnyTypeConfirmedWithChooseGivesItsPlainPathAndACancelNone) {
    const fs::path script = folder.path() / "My Scripts" / "prüfe ß.sh";
    fs::create_directories(script.parent_path());
    // The temporary stream closes at the end of the statement, so the file is on disk before a
    // panel that takes existing files only is asked to select it.
    std::ofstream(script) << "#!/bin/sh\n";

    const std::optional<fs::path> path = choose([&script](QFileDialog& dialog) {
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile) << "files, not folders, one only";
        EXPECT_EQ(dialog.labelText(QFileDialog::Accept), "Choose");
        for (const QString& filter : dialog.nameFilters()) EXPECT_TRUE(filter.contains("(*)")) << "any type";
        dialog.selectFile(QString::fromStdString(script.string()));
        // `accept` is protected in QFileDialog, so it is called by name through the meta-object;
        // `reject`, used for the cancel below, is public.
        QMetaObject::invokeMethod(&dialog, "accept");
    });
    EXPECT_EQ(path, script);

    EXPECT_EQ(choose([](QFileDialog& dialog) { dialog.reject(); }), std::nullopt);
}

}  // namespace
}  // namespace vell::test
