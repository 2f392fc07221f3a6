/*
 * Entry point that hands its words to the shared runner, with runLaunchctl as the tool.
 */
#include "Simulator/StandIns/SystemToolStandIns.h"

int main(int argc, char** argv) { return vell::sim::runStandIn("launchctl", argc, argv, vell::sim::runLaunchctl); }
