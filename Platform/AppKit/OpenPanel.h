#pragma once

#include "Platform/AppKit/SavePanel.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vell {

// How an open panel ended: OK with the files the person chose, or cancelled without any.
struct OpenPanelResult {
    ModalResponse response = kModalResponseCancel;
    std::vector<std::filesystem::path> urls;

    bool operator==(const OpenPanelResult&) const = default;
};

// A panel in which the person chooses files to open, shown as a Qt file dialog named "openPanel" that tests
// answer by selecting files and accepting them.
class OpenPanel {
public:
    std::string title;
    // The types of file offered (FileContentType.h); empty offers every file.
    std::vector<std::string> allowedContentTypes;
    bool allowsMultipleSelection = false;
    // Where it opens; none opens where Qt opens one.
    std::optional<std::filesystem::path> directoryURL;
    // The accepting button's title; empty keeps the dialog's own.
    std::string prompt;

    // Shows the panel and waits for the person. Needs the process's QApplication.
    OpenPanelResult runModal() const;
    // Shows the panel on `window`, blocking that window alone, and returns at once; `completion` gets the end on
    // the main thread.
    void beginSheetModal(QWidget& window, std::function<void(OpenPanelResult)> completion) const;
};

// Access to a file the person chose outside the application's own folders, held from a successful start until
// its stop. Main thread only.
class SecurityScopedResources {
public:
    virtual ~SecurityScopedResources() = default;

    // Whether access could be started; only then does the caller stop it.
    virtual bool startAccessing(const std::filesystem::path& url) = 0;
    virtual void stopAccessing(const std::filesystem::path& url) = 0;

    // The system's own: on this platform a chosen file needs no grant, so access always starts.
    static SecurityScopedResources& system();
};

}  // namespace vell
