#pragma once

class QFrame;

namespace vell {

// A plain horizontal hairline between the parts of a settings row or section. Main thread only.
QFrame* makeSettingsDivider();

}  // namespace vell
