/*
 * Lays out the update consent question and turns a click or the Return key into one call of
 * onEnable_ or onDisable_. Both buttons and keyPressEvent lead to answer, which locks the sheet
 * through isProcessing_ and delivers the choice later. The lock stays until present is called
 * again, so a sheet that is shown a second time needs that call first.
 */
#include "Vell/UI/Settings/UpdateConsentSheet.h"

#include "Platform/AppKit/MacButtonStyle.h"
#include "Platform/Bundle/LocalizedFormat.h"
#include "Vell/Foundation/BundleProperties.h"
#include "Vell/UI/Kit/AfterControlHandling.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SharedFonts.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vell {

UpdateConsentSheet::UpdateConsentSheet(std::function<void(bool)> onEnable, std::function<void()> onDisable,
                                       QWidget* parent)
    : QWidget(parent),
      onEnable_(std::move(onEnable)),
      onDisable_(std::move(onDisable)),
      autoDownload_(new QCheckBox(localizedText("Automatically download and install updates"))),
      dontCheck_(new QPushButton(localizedText("Don't Check"))),
      check_(new QPushButton(localizedText("Check Automatically"))) {
    setObjectName("updateConsentSheet");
    setFixedWidth(kWidth);
    auto* stack = new QVBoxLayout(this);
    stack->setContentsMargins(zelMetrics::kWindowInset, zelMetrics::kWindowInset, zelMetrics::kWindowInset,
                              zelMetrics::kWindowInset);
    stack->setSpacing(zelMetrics::kWideSpacing);
    const QFont titleFont = sharedFonts::weighted(sharedFonts::title2(), QFont::Bold);
    auto* title = new QLabel(localizedText("Check for updates automatically?"));
    title->setFont(titleFont);
    stack->addWidget(title);
    const std::string name = displayName();
    // The views point into the local name, which has to live until the text is formatted. The
    // numbered placeholders let a translation reorder them: the first two take the application's
    // name and the third the arrow, giving "Settings → About".
    auto* message = new QLabel(QString::fromStdString(formatLocalized(
        localizedText("Should %1$@ automatically check for updates? You can always check manually from the %2$@ menu "
                      "bar icon or Settings %3$@ About.")
            .toStdString(),
        {std::string_view(name), std::string_view(name), std::string_view("\u2192")})));
    message->setObjectName("updateConsentMessage");
    message->setWordWrap(true);
    message->setForegroundRole(QPalette::PlaceholderText);
    stack->addWidget(message);
    autoDownload_->setObjectName("updateConsentAutoDownload");
    stack->addWidget(autoDownload_);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    dontCheck_->setObjectName("updateConsentDontCheck");
    check_->setObjectName("updateConsentCheck");
    check_->setDefault(true);
    MacButtonStyle::apply(*check_);
    buttons->addWidget(dontCheck_);
    buttons->addWidget(check_);
    stack->addLayout(buttons);
    connect(dontCheck_, &QPushButton::clicked, this, [this] { answer(false); });
    connect(check_, &QPushButton::clicked, this, [this] { answer(true); });
    // The constructor uses the same reset as a later presentation, so both start from one state.
    present();
}

void UpdateConsentSheet::present() {
    isProcessing_ = false;
    autoDownload_->setChecked(true);
    dontCheck_->setEnabled(true);
    check_->setEnabled(true);
    check_->setFocus();
}

// Gets the keys the focused child leaves unhandled. Key_Return is the main key and Key_Enter the
// one on the keypad; both give the same answer as the check_ button, and other keys go on to
// QWidget.
void UpdateConsentSheet::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        answer(true);
        return;
    }
    QWidget::keyPressEvent(event);
}

// The answer takes the sheet away, once the button pressed is done with itself.
void UpdateConsentSheet::answer(bool enable) {
    // Disabled buttons do not stop the keyboard path, so the flag is what turns away a second
    // Return or a repeat from a held key.
    if (isProcessing_) return;
    isProcessing_ = true;
    dontCheck_->setEnabled(false);
    check_->setEnabled(false);
    // The checkbox is read now and carried along by value, so ticking it again in present before
    // the callback runs cannot change the answer given.
    afterControlHandling(*this, [this, enable, autoDownload = autoDownload_->isChecked()] {
        if (enable) {
            onEnable_(autoDownload);
        } else {
            onDisable_();
        }
    });
}

}  // namespace vell
