#pragma once

#include <QWidget>

class QVBoxLayout;

namespace vell {

// A group of rows inside a ZelForm, with an optional header above and footer below. A section without a header
// or footer has no room for one at all; a header is announced by accessibility as a heading. A bordered section
// keeps the grouped form's row box behind its rows; one that is not shows them on a clear background. It cannot
// be collapsed. Main thread only.
class ZelSection : public QWidget {
public:
    // The section takes `header` and `footer` (null for none).
    explicit ZelSection(bool isBordered = true, QWidget* header = nullptr, QWidget* footer = nullptr,
                        QWidget* parent = nullptr);

    // Puts `row` at the end of the group, which takes it.
    void addRow(QWidget* row);

    bool isBordered() const { return isBordered_; }
    QWidget* header() const { return header_; }
    QWidget* footer() const { return footer_; }
    // The box the rows stand in ("sectionRows").
    QWidget* rows() const { return rows_; }

private:
    const bool isBordered_;
    QWidget* header_;
    QWidget* footer_;
    QWidget* rows_;
    QVBoxLayout* rowsLayout_;
};

}  // namespace vell
