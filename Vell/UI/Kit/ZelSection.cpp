#include "Vell/UI/Kit/ZelSection.h"

#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPainter>
#include <QVBoxLayout>

namespace vell {

namespace {

// The grouped form's row box: a faint fill of the text's colour with rounded corners.
constexpr int kRowBoxFillAlpha = 13;

// The box the rows stand in: filled when bordered, in the colours of its window's palette, which its rows follow.
class RowBox final : public QWidget {
public:
    explicit RowBox(bool isFilled, QWidget* parent) : QWidget(parent), isFilled_(isFilled) {}

protected:
    void paintEvent(QPaintEvent*) override {
        if (!isFilled_) return;
        QColor fill = palette().color(QPalette::WindowText);
        fill.setAlpha(kRowBoxFillAlpha);
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(rect(), zelMetrics::kRowBoxRadius, zelMetrics::kRowBoxRadius);
    }

private:
    const bool isFilled_;
};

constexpr char kHeadingName[] = "sectionHeader";

// The holder of a section's header, which accessibility hears as a heading (the classes here carry no meta-object
// of their own, so the holder is known by its name).
QWidget* headingHolding(QWidget* header) {
    auto* heading = new QWidget;
    heading->setObjectName(kHeadingName);
    auto* layout = new QVBoxLayout(heading);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(header);
    return heading;
}

QAccessibleInterface* headingAccessibility(const QString& className, QObject* object) {
    if (className != "QWidget" || object->objectName() != kHeadingName) return nullptr;
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Heading);
}

}  // namespace

ZelSection::ZelSection(bool isBordered, QWidget* header, QWidget* footer, QWidget* parent)
    : QWidget(parent), isBordered_(isBordered), header_(header), footer_(footer), rows_(new RowBox(isBordered, this)),
      rowsLayout_(new QVBoxLayout(rows_)) {
    [[maybe_unused]] static const bool headingsAnnounced = (QAccessible::installFactory(headingAccessibility), true);
    setObjectName("ZelSection");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(zelMetrics::kRelatedSpacing);
    if (header_) {
        // Every pane's headers read alike; a part of the header that sets its own font keeps it.
        header_->setFont(sharedFonts::sectionHeader());
        layout->addWidget(headingHolding(header_));
    }
    rows_->setObjectName("sectionRows");
    rowsLayout_->setContentsMargins(zelMetrics::kRowInset, zelMetrics::kRowInset, zelMetrics::kRowInset,
                                    zelMetrics::kRowInset);
    layout->addWidget(rows_);
    if (footer_) layout->addWidget(footer_);
}

void ZelSection::addRow(QWidget* row) { rowsLayout_->addWidget(row); }

}  // namespace vell
