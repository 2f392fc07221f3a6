// libstdc++ keeps the reference counts of an exception_ptr's exception and of a std::runtime_error's shared text
// inside the uninstrumented library. ThreadSanitizer therefore cannot see that the last owner frees an error only
// after a reader on another thread (a reply handler, a coroutine that rethrew a shared failure) has finished with
// its own reference, and reports the free as a race. The counts are atomic; only that report is silenced.
#if defined(__SANITIZE_THREAD__)
extern "C" const char* __tsan_default_suppressions() {
    return "race:std::runtime_error::~runtime_error\n"
           "race:std::__exception_ptr::exception_ptr::_M_release\n";
}
#endif
