#pragma once

namespace vell {

// What the application does with the environment it was started in, before code of its own loads anything: no
// library and no plug-in comes into it from a place its caller chose, so that it runs only the system's code and
// its bundle's, as the services ask of their clients. Each says once, in the system log and on standard error,
// what it set aside.

// A preload or library path set for it (LD_PRELOAD, LD_LIBRARY_PATH, LD_AUDIT): by now the loader has put what
// they name into the process, so it starts again without them. Returns when none was set; ends the process when
// starting again fails, as the code is in.
void startWithoutLoaderVariables(char** argv);

// Qt's plug-in arguments ("-platformpluginpath", "-plugin") and variables (QT_PLUGIN_PATH,
// QT_QPA_PLATFORM_PLUGIN_PATH, QT_QPA_GENERIC_PLUGINS): taken out before Qt reads them.
void ignoreQtPluginOverrides(int& argc, char** argv);

}  // namespace vell
