# Common settings for every target of our own: warnings on, sources found from the repository root.
function(vell_target_defaults target)
  # Aggregates are made with designated initializers that leave the members with defaults out; GCC before 14
  # warns of every member left out that way.
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
  target_include_directories(${target} PUBLIC "${PROJECT_SOURCE_DIR}")
endfunction()

# A library's sources share most of their headers (those of the item manager all read MenuBarItemManager.h and
# AppState.h, say), so they compile in batches.
function(vell_library target)
  add_library(${target} STATIC ${ARGN})
  vell_target_defaults(${target})
  vell_compile_in_batches(${target})
endfunction()

# A library of headers only: the interface of a platform facility whose implementations live elsewhere.
function(vell_interface_library target)
  add_library(${target} INTERFACE)
  target_include_directories(${target} INTERFACE "${PROJECT_SOURCE_DIR}")
endfunction()
