/*
 * Draws a warning notice as a tinted, rounded panel and tells accessibility how to read it. The
 * constructor stores the notice, builds the labels and the optional button from it, then registers
 * for the window's appearance. Each call of that callback resolves the tint and runs showTint,
 * which recolours the symbol, the button and the shadow and asks for a repaint, where paintEvent
 * uses the same tint. The accessibility object comes from a process-wide factory that recognises a
 * pill by its object name, and it asks the pill for its notice and widgets at each query.
 */
#include "Vell/UI/Kit/SettingsWarningPill.h"

#include "Platform/AppKit/SystemSymbolImage.h"
#include "Vell/UI/Kit/AppearanceStyleSheet.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LabelColour.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

namespace {

// The accessibility factory finds pills by this object name, so a pill renamed before its
// interface is made would be read as a plain widget.
constexpr char kPillName[] = "SettingsWarningPill";
constexpr int kPillHorizontalPadding = 14;
constexpr int kPillVerticalPadding = 12;
constexpr double kPillGlassTintOpacity = 0.18;
constexpr double kPillBorderOpacity = 0.28;
constexpr double kPillShadowOpacity = 0.12;
constexpr int kPillShadowRadius = 10;
constexpr int kPillShadowOffset = 3;
// The second-level title style's size.
constexpr int kPillSymbolSide = 17;

// The palette rendering: the symbol's mark in white on its shape in the notice's colour.
SymbolPalette pillSymbolPalette(const QColor& tint) { return {Qt::white, tint}; }

QLabel* pillTextLabel(const QString& text, const QFont& font, const QColor& colour, const char* name) {
    auto* label = new QLabel(text);
    label->setObjectName(name);
    label->setFont(font);
    // Before the wrapping, which makes the height follow the width: a size policy set after it would undo that.
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeading | Qt::AlignVCenter);
    setLabelColour(*label, colour);
    return label;
}

// The pill as accessibility reads it: one element named by its texts, or, with an action, a container of its
// texts and button. The symbol is never read.
class PillAccessibility : public QAccessibleWidget {
public:
    // The role is settled once, here. That holds because the pill's notice is const, so the role
    // cannot fall out of step with children(), which asks the same question of the notice.
    explicit PillAccessibility(SettingsWarningPill* pill)
        : QAccessibleWidget(pill, pill->notice().isReadAsOneElement() ? QAccessible::StaticText : QAccessible::Grouping),
          pill_(pill) {}

    // A title "Disk full" over the message "Free some space" is read as "Disk full, Free some
    // space"; without a title the name is the message alone. Other kinds of text are left to the
    // base class.
    QString text(QAccessible::Text kind) const override {
        if (kind != QAccessible::Name) return QAccessibleWidget::text(kind);
        const SettingsWarningNotice& notice = pill_->notice();
        return notice.title ? *notice.title + ", " + notice.message : notice.message;
    }
    int childCount() const override { return static_cast<int>(children().size()); }
    QAccessibleInterface* child(int index) const override {
        const std::vector<QWidget*> shown = children();
        if (index < 0 || index >= static_cast<int>(shown.size())) return nullptr;
        return QAccessible::queryAccessibleInterface(shown[static_cast<std::size_t>(index)]);
    }
    // Children are matched by the widget behind the interface, not by the interface pointer. A
    // null child, or one that children() leaves out, gives -1.
    int indexOfChild(const QAccessibleInterface* child) const override {
        const std::vector<QWidget*> shown = children();
        for (std::size_t index = 0; index < shown.size(); ++index) {
            if (child && child->object() == shown[index]) return static_cast<int>(index);
        }
        return -1;
    }

private:
    // Rebuilt at each call in reading order: title, message, button. Null widgets are skipped, so
    // the indices close up: without a title the message is child 0 and the button child 1. A
    // notice with an action but no action title has its texts as children and no button.
    std::vector<QWidget*> children() const {
        if (pill_->notice().isReadAsOneElement()) return {};
        std::vector<QWidget*> shown;
        for (QWidget* widget : {static_cast<QWidget*>(pill_->titleLabel()), static_cast<QWidget*>(pill_->messageLabel()),
                                static_cast<QWidget*>(pill_->button())}) {
            if (widget) shown.push_back(widget);
        }
        return shown;
    }

    SettingsWarningPill* pill_;
};

// The pill declares no Q_OBJECT, so its class name arrives as QWidget and only the object name
// tells it from other widgets. The cast relies on no other plain QWidget taking that name. Null
// lets Qt go on to its other factories.
QAccessibleInterface* pillAccessibility(const QString& className, QObject* object) {
    if (className != "QWidget" || object->objectName() != kPillName) return nullptr;
    return new PillAccessibility(static_cast<SettingsWarningPill*>(object));
}

}  // namespace

SettingsWarningPill::SettingsWarningPill(SettingsWarningNotice notice, QWidget* parent)
    : QWidget(parent), notice_(std::move(notice)) {
    // A function's static is initialised once, so the first pill installs the factory and later
    // ones do not add it again.
    [[maybe_unused]] static const bool pillsRead = (QAccessible::installFactory(pillAccessibility), true);
    setObjectName(kPillName);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Minimum);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kPillHorizontalPadding, kPillVerticalPadding, kPillHorizontalPadding, kPillVerticalPadding);
    row->setSpacing(zelMetrics::kGroupSpacing);

    auto* symbol = new QLabel(this);
    symbol->setObjectName("pillSymbol");
    row->addWidget(symbol, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(zelMetrics::kDescriptionSpacing);
    // The same split as the notice's messageStyle(): the message gives up the callout font and the
    // primary colour when a title stands above it.
    if (notice_.title) {
        title_ = pillTextLabel(*notice_.title, sharedFonts::weighted(sharedFonts::callout(), QFont::DemiBold),
                               labelColors::primary, "pillTitle");
        texts->addWidget(title_);
        message_ = pillTextLabel(notice_.message, sharedFonts::caption(), labelColors::secondary, "pillMessage");
    } else {
        message_ = pillTextLabel(notice_.message, sharedFonts::weighted(sharedFonts::callout(), QFont::Medium),
                                 labelColors::primary, "pillMessage");
    }
    texts->addWidget(message_);
    row->addLayout(texts, 1);

    if (notice_.showsButton()) {
        button_ = new QPushButton(*notice_.actionTitle, this);
        button_->setObjectName("pillButton");
        button_->setFont(sharedFonts::caption());
        button_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        // The button exists only when the action is set, so the call needs no check of its own.
        // The pill is the connection's context object, which ends the connection when the pill
        // goes.
        connect(button_, &QPushButton::clicked, this, [this] { notice_.action(); });
        row->addWidget(button_, 0, Qt::AlignVCenter);
    }

    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(kPillShadowRadius * 2);
    shadow->setOffset(0, kPillShadowOffset);
    setGraphicsEffect(shadow);
    followWindowAppearance(*this, "pillTint", [this, symbol](bool dark) {
        // The tint has to be resolved first: showTint and the next paint read tint_, not the
        // notice's own colour.
        tint_ = labelColors::inAppearance(notice_.tint, dark);
        showTint(*symbol);
    });
}

// The symbol, the button and the shadow in the tint's value for the window's appearance; the glass and the border
// take it when painted.
void SettingsWarningPill::showTint(QLabel& symbol) {
    symbol.setPixmap(
        QPixmap::fromImage(systemSymbolImage(notice_.systemImage, kPillSymbolSide, pillSymbolPalette(tint_))));
    if (button_) {
        // name() gives the colour as #rrggbb, so any transparency of the tint is dropped and the
        // button's background is opaque.
        button_->setStyleSheet(QString("QPushButton { background-color: %1; color: white; border-radius: 8px; "
                                       "padding: %2px %3px; }")
                                   .arg(tint_.name())
                                   .arg(zelMetrics::kCapsuleButtonVerticalPadding)
                                   .arg(zelMetrics::kCapsuleButtonHorizontalPadding));
    }
    // Looked up, since whoever shows the pill may take its shadow away.
    if (auto* shadow = qobject_cast<QGraphicsDropShadowEffect*>(graphicsEffect())) {
        shadow->setColor(labelColors::withOpacity(tint_, kPillShadowOpacity));
    }
    update();
}

// The clear glass tinted in the notice's colour, and the border stroked inside its edge.
void SettingsWarningPill::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The border's pen is 1 wide and centred on its path, so the path is drawn in by half of that
    // to keep the whole stroke within the widget. At a width of 200 the path runs from 0.5 to
    // 199.5 and the stroke covers 0 to 200.
    const QRectF inside = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(inside, zelMetrics::kCardRadius, zelMetrics::kCardRadius);
    painter.fillPath(shape, labelColors::withOpacity(tint_, kPillGlassTintOpacity));
    painter.setPen(QPen(labelColors::withOpacity(tint_, kPillBorderOpacity), 1));
    painter.drawPath(shape);
}

}  // namespace vell
