// A library that opens like the private framework but lacks its image function.
extern "C" __attribute__((visibility("default"))) int VellFrameworkWithoutImageFunction() { return 1; }
