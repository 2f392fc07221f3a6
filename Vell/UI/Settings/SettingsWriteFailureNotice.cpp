/*
 * Shows one warning pill for the write failures of the defaults it is given. Construction reads
 * the failure standing now, then subscribes to later ones; both go through tell, which sets the
 * visibility and replaces the pill. noticeFor turns a failure into the pill's title and text.
 */
#include "Vell/UI/Settings/SettingsWriteFailureNotice.h"

#include "Platform/Bundle/LocalizedFormat.h"
#include "Platform/Concurrency/ReceiveOn.h"
#include "Platform/Defaults/UserDefaults.h"
#include "Vell/UI/Kit/LabelColors.h"
#include "Vell/UI/Kit/LocalizedText.h"
#include "Vell/UI/Kit/SettingsWarningPill.h"
#include "Vell/UI/Kit/ZelMetrics.h"

#include <QVBoxLayout>

namespace vell {

namespace {

// Two failures with equal file and cause share one pill; tell uses this to keep the one it has.
bool tellsTheSame(const DefaultsWriteFailure& one, const DefaultsWriteFailure& other) {
    return one.file == other.file && one.cause == other.cause;
}

}  // namespace

SettingsWriteFailureNotice::SettingsWriteFailureNotice(UserDefaults& defaults, Executor& mainLoop, QWidget* parent)
    : QWidget(parent), defaults_(defaults) {
    setObjectName("settingsWriteFailureNotice");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(zelMetrics::kWideSpacing, zelMetrics::kGroupSpacing, zelMetrics::kWideSpacing, 0);
    tell(defaults_.writeFailure());
    failures_ = defaults_.writeFailures() | receiveOn(mainLoop) |
                sink([this](const std::optional<DefaultsWriteFailure>& failure) { tell(failure); });
}

SettingsWarningNotice SettingsWriteFailureNotice::noticeFor(const DefaultsWriteFailure& failure) {
    const std::string file = failure.file.string();
    const std::string reason = failure.reason();
    return SettingsWarningNotice{
        .title = localizedText("Settings can\u2019t be saved"),
        .message = QString::fromStdString(formatLocalized(
            localizedText("Vell can\u2019t write to %@ (%@). Changes you make apply until Vell quits.").toStdString(),
            std::vector<LocalizedArgument>{file, reason})),
        .systemImage = "exclamationmark.triangle.fill",
        .tint = labelColors::orange,
    };
}

// One pill for one file and cause, however many keys fail with it.
void SettingsWriteFailureNotice::tell(const std::optional<DefaultsWriteFailure>& failure) {
    setVisible(failure.has_value());
    // Visibility is set before this return and shown_ is kept when the failure clears, so a
    // failure that comes back with the same file and cause shows the kept pill again.
    if (!failure || (shown_ && tellsTheSame(*shown_, *failure))) return;
    shown_ = failure;
    // Null before the first failure, where delete does nothing; later, deleting the old pill also
    // takes it out of the layout.
    delete pill_;
    pill_ = new SettingsWarningPill(noticeFor(*failure), this);
    layout()->addWidget(pill_);
}

}  // namespace vell
