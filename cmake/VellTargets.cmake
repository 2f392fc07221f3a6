# Common settings for every target of our own: warnings on, sources found from the repository root.
function(vell_target_defaults target)
  # Aggregates are made with designated initializers that leave the members with defaults out; GCC before 14
  # warns of every member left out that way.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
  # UndefinedBehaviorSanitizer's alignment check, at every use of a pointer, takes a quarter of a sanitized batch's
  # compile time. A misaligned pointer comes only from bytes read as a typed value, and the system holds no packed
  # record: the check stays in the code that reads raw bytes (vell_alignment_checked) and nowhere else.
  if(CMAKE_CXX_FLAGS MATCHES "-fsanitize=[^ ]*undefined")
    target_compile_options(${target} PRIVATE
      "$<$<NOT:$<BOOL:$<TARGET_PROPERTY:VELL_ALIGNMENT_CHECKED>>>:-fno-sanitize=alignment>")
  endif()
endfunction()

# A library's sources share most of their headers (those of the item manager all read MenuBarItemManager.h and
# AppState.h, say), so they compile in batches, in the pool that keeps their memory within the machine's.
function(vell_library target)
  add_library(${target} STATIC ${ARGN})
  vell_target_defaults(${target})
  vell_compile_in_batches(${target})
  set_property(TARGET ${target} PROPERTY JOB_POOL_COMPILE library_batches)
endfunction()

# vell_alignment_checked(<library> ...)
# The libraries that read typed values out of raw bytes (a kernel's event records, an image's scan lines): their
# code keeps UndefinedBehaviorSanitizer's alignment check in the sanitized build.
function(vell_alignment_checked)
  set_target_properties(${ARGN} PROPERTIES VELL_ALIGNMENT_CHECKED ON)
endfunction()

# vell_pixel_loops(<source> ...)
# Sources whose loops visit each pixel of a display-sized picture: a whole snapshot of the simulated display is
# fifteen million of them. Unoptimised, as the sanitized builds compile the rest, those loops took more of a run
# of the real application than all else the simulated Mac did; so there they compile optimised, each by itself,
# and the sanitizers still check every access they make. The optimised builds leave them in their batches.
function(vell_pixel_loops)
  if(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set_source_files_properties(${ARGN} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON COMPILE_OPTIONS -O2)
  endif()
endfunction()

# A library of headers only: the interface of a platform facility whose implementations live elsewhere.
function(vell_interface_library target)
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
endfunction()
