#pragma once

#include <QLabel>
#include <QString>

namespace vell {

// A one-line label of plain text that shows as much of its text as its width allows, cut with "…" at the end,
// and then has the whole text as its tooltip: it asks for the whole text's width and takes any less, down to the
// ellipsis alone, so that a long name never pushes what stands beside it away. `text()` is what shows.
class ElidedLabel : public QLabel {
public:
    explicit ElidedLabel(QString text = {}, QWidget* parent = nullptr);

    void setFullText(QString text);
    const QString& fullText() const { return full_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The width that the label's margins take from its text.
    int marginWidth() const;
    void elide();

    QString full_;
};

}  // namespace vell
