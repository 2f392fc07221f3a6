// GCC says that it compiles under ThreadSanitizer by a macro, Clang by a feature test.
#if defined(__SANITIZE_THREAD__)
#define VELL_THREAD_SANITIZED
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VELL_THREAD_SANITIZED
#endif
#endif

// libstdc++ keeps the reference counts of an exception_ptr's exception and of a std::runtime_error's shared text
// inside the uninstrumented library. ThreadSanitizer therefore cannot see that the last owner frees an error only
// after a reader on another thread (a reply handler, a coroutine that rethrew a shared failure) has finished with
// its own reference, and reports the free as a race. The counts are atomic; only that report is silenced.
#if defined(VELL_THREAD_SANITIZED)
extern "C" const char* __tsan_default_suppressions() {
    return "race:std::runtime_error::~runtime_error\n"
           "race:std::__exception_ptr::exception_ptr::_M_release\n";
}
#endif
