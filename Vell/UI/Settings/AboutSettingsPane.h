#pragma once

#include "Platform/Concurrency/SubscriptionSet.h"
#include "Vell/UI/Settings/VersionCopyFeedback.h"

#include <QImage>
#include <QWidget>

#include <optional>

class QLabel;
class QPushButton;

namespace vell {

class Bundle;
class Constants;
class Executor;
class Host;
class Pasteboard;
class UpdateSettingsSource;
class Workspace;

// What the About pane shows and works with, all of which outlive it.
struct AboutSettingsPaneDependencies {
    UpdateSettingsSource& updates;
    // Opens the links and gives the application's icon.
    Workspace& workspace;
    Pasteboard& pasteboard;
    // Tells the light or dark appearance's changes and the reduce-motion option.
    Host& host;
    // The application's: its name, version, notice and acknowledgements, and its links.
    const Bundle& bundle;
    const Constants& constants;
    // Where the copy feedback waits: the main loop.
    Executor& mainLoop;
};

// The application's icon in the About pane, 180 by 180 points, leaning toward the pointer over it
// (AboutIconTilt.h) with its shadow, unless the person reduces motion.
class AboutIconView final : public QWidget {
public:
    AboutIconView(Host& host, QWidget* parent = nullptr);

    void setIcon(QImage icon);
    // Where the pointer is over it, in its own points; none once it left.
    void setHover(std::optional<QPointF> location);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Host& host_;
    QImage icon_;
    std::optional<QPointF> hover_;
};

// The About pane: the application's icon, name, version line ("Version 1.4 (512)", selectable) with its copy
// button ("copyVersionButton": "Copied" for a while after each copy), the rights notice and the project links
// ("Support <name>", the "More" menu with "Acknowledgements", "Contribute" and "Report a Bug", and "Help translate
// <name>"), above the "Updates" section (UpdateSettingsSection.h). The icon is loaded again when the pane shows
// and at each change of the light or dark appearance. Main thread only.
class AboutSettingsPane final : public QWidget {
public:
    explicit AboutSettingsPane(const AboutSettingsPaneDependencies& dependencies, QWidget* parent = nullptr);
    ~AboutSettingsPane() override;

    // "Version " + version + " (" + build + ")".
    static QString versionLine(const Bundle& bundle);
    const VersionCopyFeedback& copyFeedback() const { return copyFeedback_; }
    // What the copy button does: the pasteboard holds the version line alone.
    void copyVersionInfo();
    // The bundle's acknowledgements opened where the person reads such files; nothing without them.
    void openAcknowledgements();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makeHeader();
    QWidget* makeLinks();
    void openLink(const std::optional<std::string>& address);
    void loadApplicationIcon();
    void showCopyFeedback(bool copied);

    AboutSettingsPaneDependencies dependencies_;
    VersionCopyFeedback copyFeedback_;
    AboutIconView* icon_ = nullptr;
    QPushButton* copyButton_ = nullptr;
    SubscriptionSet subscriptions_;
};

}  // namespace vell
