#pragma once

#include "Vell/Foundation/ViewBinding.h"
#include "Vell/Settings/HookScript.h"

#include <QWidget>

#include <filesystem>
#include <optional>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace vell {

struct OpenPanelResult;

// How the hook rows of one pane agree on a label width: each reports its label's natural width, the largest
// report wins, and no label is laid out narrower than the minimum.
struct HookLabelWidthKey {
    static constexpr int defaultValue = 0;
    static constexpr int minimumWidth = 90;

    static int reduce(int value, int next) { return next >= value ? next : value; }
};

// The editor of one hook slot: the label, the script's path (or "(no script selected)"), "Choose Script…" and the
// clear button; while a hook is set, "Enabled" and the time-out in whole seconds (1…300), and a warning when the
// runner could not start the file. Every change is one assignment of a whole hook through the binding; the row
// keeps nothing itself and reads the binding afresh whenever it refreshes or is shown. Main thread only.
class HookRow : public QWidget {
public:
    static constexpr double kDefaultTimeoutSeconds = 5.0;
    static constexpr double kMinimumTimeoutSeconds = 1;
    static constexpr double kMaximumTimeoutSeconds = 300;

    HookRow(const QString& label, ViewBinding<std::optional<HookScript>> hook, int labelWidth,
            QWidget* parent = nullptr);

    // The width the label takes on one line, which the pane reduces over every row (HookLabelWidthKey).
    int naturalLabelWidth() const;
    // The label's minimum width and the indent of the lines below it.
    void setLabelWidth(int width);
    // Shows what the binding holds now, with the file checks made again.
    void refresh();
    // Opens the open panel on the row's window; the file chosen becomes the hook.
    void chooseScript();

    // "File does not exist." or the execute-permission warning; none without a hook, for an AppleScript file or an
    // executable one. Existence is checked first.
    static std::optional<std::string> statusMessage(const std::optional<HookScript>& hook);
    // The hook a write of one field makes; none stays none.
    static std::optional<HookScript> withEnabled(std::optional<HookScript> hook, bool isEnabled);
    static std::optional<HookScript> withTimeout(std::optional<HookScript> hook, double seconds);
    // The hook for a chosen file: the time-out and switch of the current hook, else 5 s and on.
    static HookScript chosenHook(const std::optional<HookScript>& current, const std::filesystem::path& file);
    // The folder of the current script, where the panel starts; none without a path.
    static std::optional<std::filesystem::path> panelDirectory(const std::optional<HookScript>& hook);
    // The time-out field's text: whole seconds and the unit.
    static QString timeoutText(double seconds);
    // The seconds a typed text gives, with or without the unit; none for text that is no number.
    static std::optional<double> parseTimeout(const QString& text);

    QLabel* label() const { return label_; }
    QLabel* pathLabel() const { return path_; }
    QPushButton* chooseButton() const { return choose_; }
    QToolButton* clearButton() const { return clear_; }
    QCheckBox* enabledToggle() const { return enabled_; }
    QLineEdit* timeoutField() const { return timeout_; }
    QToolButton* incrementButton() const { return increment_; }
    QToolButton* decrementButton() const { return decrement_; }
    QWidget* optionsLine() const { return options_; }
    QLabel* warningLabel() const { return warning_; }

protected:
    void showEvent(QShowEvent* event) override;
    // The path is cut to the width it gets.
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* makeFirstLine(const QString& label);
    QWidget* makeOptionsLine();
    QWidget* makeWarningLine();
    void assign(std::optional<HookScript> hook);
    void commitTimeout();
    void step(int delta);
    void finishChoosing(const OpenPanelResult& result);

    const ViewBinding<std::optional<HookScript>> hook_;
    QLabel* label_ = nullptr;
    QLabel* path_ = nullptr;
    QPushButton* choose_ = nullptr;
    QToolButton* clear_ = nullptr;
    QWidget* options_ = nullptr;
    QWidget* optionsIndent_ = nullptr;
    QCheckBox* enabled_ = nullptr;
    QLineEdit* timeout_ = nullptr;
    QToolButton* increment_ = nullptr;
    QToolButton* decrement_ = nullptr;
    QWidget* warningLine_ = nullptr;
    QWidget* warningIndent_ = nullptr;
    QLabel* warning_ = nullptr;
};

}  // namespace vell
