// libstdc++ shares the text of a std::runtime_error between its copies behind a reference count kept inside the
// uninstrumented library. ThreadSanitizer therefore cannot see that the session plumbing frees the last copy of an
// XPCError only after a handler on another thread has finished reading its own copy, and reports the free as a
// race. The count is atomic; only that report is silenced.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() { return "race:std::runtime_error::~runtime_error\n"; }
#endif
