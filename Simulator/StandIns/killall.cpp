/*
 * Entry point that hands its words to the shared runner, with runKillall as the tool.
 */
#include "Simulator/StandIns/SystemToolStandIns.h"

int main(int argc, char** argv) { return vell::sim::runStandIn("killall", argc, argv, vell::sim::runKillall); }
