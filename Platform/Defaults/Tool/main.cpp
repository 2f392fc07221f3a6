/*
 * Hands the arguments after the program name to the tool and exits with its result.
 */
#include "Platform/Defaults/Tool/DefaultsTool.h"

#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    return vell::runDefaultsTool(arguments, std::cout, std::cerr);
}
