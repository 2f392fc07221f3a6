#pragma once

#include <string>
#include <vector>

namespace vell {

// Qt's ways to load plug-ins from wherever its caller says: the arguments "-platformpluginpath" and "-plugin", each
// with the word after it (with one dash or two, as Qt reads them), and the variables QT_PLUGIN_PATH,
// QT_QPA_PLATFORM_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS. Qt then loads only the plug-ins of its own folders.
//
// Takes them out of the arguments (shortening `argc`) and the environment; call it before the Qt application is
// made. Answers the names of those it took, each once.
std::vector<std::string> removeQtPluginOverrides(int& argc, char** argv);

}  // namespace vell
