#pragma once

#include "Platform/AppKit/Alert.h"
#include "Platform/AppKit/FileContentType.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vell {

inline constexpr ModalResponse kModalResponseOK = 1;
inline constexpr ModalResponse kModalResponseCancel = 0;

// How a save panel ended: OK with the file the person named, or cancelled without one.
struct SavePanelResult {
    ModalResponse response = kModalResponseCancel;
    std::optional<std::filesystem::path> url;

    bool operator==(const SavePanelResult&) const = default;
};

// A panel in which the person names a file to save, shown as a Qt file dialog named "savePanel" that tests answer
// by selecting a file and accepting it. No start folder: it opens where Qt opens one.
class SavePanel {
public:
    std::string title;
    // The file name the panel suggests.
    std::string nameFieldStringValue;
    bool canCreateDirectories = false;
    // The types of file offered (FileContentType.h); empty offers every file.
    std::vector<std::string> allowedContentTypes;

    // Shows the panel and waits for the person. Needs the process's QApplication.
    SavePanelResult runModal() const;
    // Shows the panel on `window`, blocking that window alone, and returns at once; `completion` gets the end on
    // the main thread.
    void beginSheetModal(QWidget& window, std::function<void(SavePanelResult)> completion) const;
};

}  // namespace vell
