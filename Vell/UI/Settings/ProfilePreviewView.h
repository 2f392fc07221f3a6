#pragma once

#include "Vell/Profiles/Profile.h"

#include <QWidget>

#include <map>
#include <string>

namespace vell {

class Workspace;

// The read-only card of a stored profile (ProfilePreviewModel.h): its name, each section's items as application
// icons, up to `maxIconsPerSection` with the rest counted in a "+N" badge, the settings summary and the spacing
// line. 360 points wide. An icon is looked up in the workspace each time the card is made; an application it does
// not know shows a dashed placeholder. Changes nothing. Main thread only.
class ProfilePreviewView : public QWidget {
public:
    static constexpr int kWidth = 360;

    ProfilePreviewView(const Profile& profile, const std::map<std::string, std::string>& displayNames,
                       int maxIconsPerSection, Workspace& workspace, QWidget* parent = nullptr);
};

}  // namespace vell
