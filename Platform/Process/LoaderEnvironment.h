#pragma once

#include <string>
#include <vector>

namespace vell {

// The variables that make the dynamic loader put code into a program that the program never linked: LD_PRELOAD,
// LD_LIBRARY_PATH and LD_AUDIT. By the time a program's own code runs, what they named is loaded and has run; only
// a program started again without them is clean.

// Those this process's environment sets to a value. One set empty loads nothing and is removed here.
std::vector<std::string> loaderVariablesInEffect();

// Starts this program again from the very file it runs, with the same arguments and its environment less those
// variables. Returns only when that fails.
void restartWithoutLoaderVariables(char** argv);

}  // namespace vell
