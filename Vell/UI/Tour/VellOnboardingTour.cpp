/*
 * Lays out the tour as one column and keeps it in step with the navigation model. Clicks go to the
 * model, which changes its slide index; the subscription carries that index to showSlide, which
 * turns the page, repaints the dots and rewrites the copy and the button. The constructor
 * therefore subscribes last, when the widgets showSlide touches exist. Show and hide events start
 * and stop the model's timers.
 */
#include "Vell/UI/Tour/VellOnboardingTour.h"

#include "Platform/AppKit/MacButtonStyle.h"
#include "Vell/UI/Kit/AppearTransition.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/VisualEffectBackground.h"
#include "Vell/UI/Kit/ZelMetrics.h"
#include "Vell/UI/Tour/TourMockupViews.h"
#include "Vell/UI/Tour/VellWelcomeMockup.h"

#include <QLabel>
#include <QMargins>
#include <QPainter>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vell {

namespace {

// Equal to the fixed height of the welcome picture, so the two have to change together.
constexpr int kMockupHeight = 272;
constexpr int kDotFrame = 18;
constexpr int kCopyMaximumWidth = 380;
constexpr int kCopyMinimumHeight = 61;
// The tour's own room: the gap above the mockups, and the copy-and-button block's spacing and insets.
constexpr int kTopGap = 19;
constexpr int kBlockSpacing = 14;
constexpr QMargins kBlockInsets{24, 14, 24, 22};
const AppearTransition kSlideCrossFade{.milliseconds = 350, .curve = QEasingCurve::OutCubic};

// A page dot: filled, 8 points in the primary colour for the current slide, else 6 points in the secondary colour
// at 0.28, centred in its 18-point frame, all of which takes the click.
class PageDot : public QPushButton {
public:
    explicit PageDot(QWidget* parent) : QPushButton(parent) {
        setFixedSize(kDotFrame, kDotFrame);
        setFlat(true);
    }
    void setCurrent(bool current) {
        current_ = current;
        update();
    }

protected:
    // Paints the whole dot without calling the base class, so no button frame or pressed look from
    // the style appears.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor colour = palette().color(current_ ? QPalette::WindowText : QPalette::PlaceholderText);
        // Replaces the palette colour's own alpha instead of multiplying it, so the dot is at 0.28
        // whatever the theme sets.
        if (!current_) colour.setAlphaF(0.28);
        painter.setBrush(colour);
        const double radius = current_ ? 4 : 3;
        painter.drawEllipse(QRectF(rect()).center(), radius, radius);
    }

private:
    bool current_ = false;
};

QLabel* copyLabel(const QFont& font, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFont(font);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->setWordWrap(true);
    // A fixed width lets the wrapped lines take the height they need.
    label->setFixedWidth(kCopyMaximumWidth);
    return label;
}

}  // namespace

VellOnboardingTour::VellOnboardingTour(Host& host, std::function<void()> onFinish, QWidget* parent)
    : QWidget(parent), model_(std::move(onFinish)), background_(new VisualEffectBackground(this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, kTopGap, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeMockups(host));
    layout->addSpacing(zelMetrics::kDescriptionSpacing);
    layout->addWidget(makePageDots(), 0, Qt::AlignHCenter);

    auto* block = new QVBoxLayout;
    block->setContentsMargins(kBlockInsets);
    block->setSpacing(kBlockSpacing);
    auto* copy = new QVBoxLayout;
    copy->setSpacing(zelMetrics::kHeadingSpacing);
    const QFont titleFont = sharedFonts::weighted(sharedFonts::title2(), QFont::Bold);
    title_ = copyLabel(titleFont, this);
    title_->setObjectName("tourTitle");
    detail_ = copyLabel(sharedFonts::body(), this);
    detail_->setObjectName("tourDetail");
    detail_->setForegroundRole(QPalette::PlaceholderText);
    copy->addWidget(title_, 0, Qt::AlignHCenter);
    copy->addWidget(detail_, 0, Qt::AlignHCenter);
    // A layout has no minimum height of its own, so a widget wraps the copy to hold it at 61
    // points or more; a short text then does not pull the button up.
    auto* copyBox = new QWidget(this);
    copyBox->setLayout(copy);
    copyBox->setMinimumHeight(kCopyMinimumHeight);
    // Inside a widget the layout would take the style's default margins, on top of the block's
    // insets.
    copy->setContentsMargins(0, 0, 0, 0);
    block->addWidget(copyBox);

    primaryButton_ = new QPushButton(this);
    primaryButton_->setObjectName("tourPrimaryButton");
    const QFont buttonFont = sharedFonts::weighted(sharedFonts::subheadline(), QFont::DemiBold);
    primaryButton_->setFont(buttonFont);
    primaryButton_->setFixedSize(140, 34);
    // Drawn as the default, the button Return presses.
    primaryButton_->setDefault(true);
    MacButtonStyle::apply(*primaryButton_);
    connect(primaryButton_, &QPushButton::clicked, this, [this] { model_.handlePrimaryAction(); });
    // Return presses the primary button while the tour shows in the key window.
    for (const int key : {Qt::Key_Return, Qt::Key_Enter}) {
        // Qt treats Return and the keypad's Enter as two keys, so each needs its own shortcut.
        // Both go through click() and so take the same path as the mouse, navigation lock
        // included.
        auto* press = new QShortcut(QKeySequence(key), this);
        press->setContext(Qt::WindowShortcut);
        connect(press, &QShortcut::activated, primaryButton_, &QPushButton::click);
    }
    block->addWidget(primaryButton_, 0, Qt::AlignHCenter);
    layout->addLayout(block);
    layout->addStretch();

    observations_.push_back(model_.currentSlide().publisher().sink([this](const int& index) { showSlide(index); }));
}

// Pages go in the order of kTourSlides, since showSlide uses the slide's index as the page's
// index: page 3 must be the hotkeys mockup. A new slide needs its page at the same place.
QWidget* VellOnboardingTour::makeMockups(Host& host) {
    mockups_ = new QStackedWidget(this);
    mockups_->setObjectName("tourMockups");
    mockups_->setFixedHeight(kMockupHeight);
    // Restarts the countdown without passing the navigation lock. The welcome page gets no such
    // callback, as its slide has no countdown.
    const auto interaction = [this] { model_.scheduleAutoAdvance(); };
    auto* welcome = new QWidget(mockups_);
    auto* welcomeLayout = new QHBoxLayout(welcome);
    welcomeLayout->setContentsMargins(0, 0, 0, 0);
    welcomeLayout->addWidget(new VellWelcomeMockup(model_.welcomeModel, host, {}, welcome), 0, Qt::AlignCenter);
    mockups_->addWidget(welcome);
    mockups_->addWidget(new ManagementSlideMockup(model_.managementModel, interaction, mockups_));
    mockups_->addWidget(new AppearanceSlideMockup(model_.appearanceModel, interaction, mockups_));
    mockups_->addWidget(new HotkeysSlideMockup(model_.hotkeysModel, interaction, mockups_));
    mockups_->addWidget(new ProfilesSlideMockup(model_.profilesModel, interaction, mockups_));
    return mockups_;
}

QWidget* VellOnboardingTour::makePageDots() {
    pageDots_ = new QWidget(this);
    auto* row = new QHBoxLayout(pageDots_);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(zelMetrics::kControlSpacing);
    // Starts at 1 because the welcome slide has no dot: five slides give four dots, and dots_[0]
    // stands for slide 1.
    for (int index = 1; index < static_cast<int>(kTourSlides.size()); ++index) {
        auto* dot = new PageDot(pageDots_);
        dot->setObjectName(QStringLiteral("tourPageDot%1").arg(index));
        dot->setAccessibleName(QString::fromStdString(VellOnboardingTourModel::pageDotLabel(index)));
        connect(dot, &QPushButton::clicked, this, [this, index] { model_.navigate(index); });
        row->addWidget(dot);
        dots_.push_back(dot);
    }
    return pageDots_;
}

// Reads the slide, the dots' visibility and the button's title from the model, so the model must
// already hold the new index when this runs.
void VellOnboardingTour::showSlide(int index) {
    const VellTourSlide slide = model_.slide();
    if (mockups_->currentIndex() != index) {
        mockups_->setCurrentIndex(index);
        animateAppearance(*mockups_->currentWidget(), kSlideCrossFade);
    }
    // Kept in the layout while hidden, so the copy below does not move; a hidden row takes no clicks and is not
    // read by accessibility.
    const bool showsDots = model_.showsPageDots();
    for (std::size_t dot = 0; dot < dots_.size(); ++dot) {
        // Undoes the offset of makePageDots: for slide 3, dots_[2] is the filled one.
        static_cast<PageDot*>(dots_[dot])->setCurrent(static_cast<int>(dot) + 1 == index);
        dots_[dot]->setEnabled(showsDots);
    }
    QSizePolicy keepsRoom = pageDots_->sizePolicy();
    keepsRoom.setRetainSizeWhenHidden(true);
    pageDots_->setSizePolicy(keepsRoom);
    pageDots_->setVisible(showsDots);
    title_->setText(QString::fromStdString(slideTitle(slide)));
    detail_->setText(QString::fromStdString(slideDetail(slide)));
    // Has to follow setText, because the height is measured from the new wrapped text. It is set
    // again for each slide, so a shorter text also gives back the room of a longer one.
    for (QLabel* line : {title_, detail_}) line->setMinimumHeight(line->heightForWidth(kCopyMaximumWidth));
    primaryButton_->setText(QString::fromStdString(model_.primaryButtonTitle()));
}

void VellOnboardingTour::resizeEvent(QResizeEvent* event) {
    // The background is outside the layout, so it is fitted by hand here and kept beneath its
    // siblings.
    background_->setGeometry(rect());
    background_->lower();
    QWidget::resizeEvent(event);
}

void VellOnboardingTour::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Restarts the slide the model stands on. Hiding does not reset the index, so a tour shown
    // again resumes at the same slide.
    model_.appear();
}

void VellOnboardingTour::hideEvent(QHideEvent* event) {
    model_.cancelTasks();
    QWidget::hideEvent(event);
}

}  // namespace vell
