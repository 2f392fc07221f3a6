/*
 * Entry point that hands its words to the shared runner, with runTccutil as the tool.
 */
#include "Simulator/StandIns/SystemToolStandIns.h"

int main(int argc, char** argv) { return vell::sim::runStandIn("tccutil", argc, argv, vell::sim::runTccutil); }
