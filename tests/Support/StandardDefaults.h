#pragma once

#include "Platform/Defaults/UserDefaults.h"

namespace vell::test {

// Code under test that reads the application's standard settings domain reaches one instance made on first use
// for the whole process. The first call moves the process into a temporary home of its own, kept until the
// program ends, before that instance exists; every call then empties the domain and answers it. Call it from a
// fixture's constructor so each test starts with no settings.
UserDefaults& freshStandardDefaults();

}  // namespace vell::test
