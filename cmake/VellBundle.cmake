# Lays the build out as an application bundle:
#   Vell.app/Contents/{Info.plist, MacOS/Vell, Resources/, XPCServices/<Service>.xpc/Contents/{Info.plist, MacOS/<Service>}}
# and puts the command-line tools the system runs (the user-defaults tool among them) in bin/.

set(VELL_BUNDLE_IDENTIFIER "com.dravik.Vell")
set(VELL_DISPLAY_NAME "Vell")
set(VELL_SHORT_VERSION "${PROJECT_VERSION}")
set(VELL_BUILD_NUMBER "1" CACHE STRING "CFBundleVersion of this build")
set(VELL_REPOSITORY_URL "https://github.com/dravik/Vell" CACHE STRING "Project repository page")
set(VELL_DONATE_URL "https://github.com/sponsors/dravik" CACHE STRING "Donation page")
set(VELL_FEED_URL "https://dravik.github.io/Vell/appcast.xml" CACHE STRING "Software update feed")

# The window server's private capture functions live in a library of the simulated Mac.
set(VELL_SKYLIGHT_FRAMEWORK_PATH "${CMAKE_BINARY_DIR}/lib/SkyLight.so")

set(VELL_APP_DIR "${CMAKE_BINARY_DIR}/Vell.app")
set(VELL_CONTENTS_DIR "${VELL_APP_DIR}/Contents")
set(VELL_TOOLS_DIR "${CMAKE_BINARY_DIR}/bin")
file(MAKE_DIRECTORY "${VELL_CONTENTS_DIR}/Resources")

# Everything the system needs to run: the application, its services and the tools it runs (what scripts/run
# builds, without the test suites). Each executable placed below joins it.
add_custom_target(VellBundle)

function(vell_bundle_info_plist template destination)
  configure_file("${template}" "${destination}" @ONLY)
endfunction()

# The application executable goes to Contents/MacOS, its Info.plist to Contents.
function(vell_app_executable target info_plist_template)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELL_CONTENTS_DIR}/MacOS")
  vell_bundle_info_plist("${info_plist_template}" "${VELL_CONTENTS_DIR}/Info.plist")
  add_dependencies(VellBundle ${target})
endfunction()

# A service executable goes to Contents/XPCServices/<name>.xpc/Contents/MacOS, its Info.plist beside it.
function(vell_service_executable target info_plist_template)
  set(service_contents "${VELL_CONTENTS_DIR}/XPCServices/${target}.xpc/Contents")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${service_contents}/MacOS")
  vell_bundle_info_plist("${info_plist_template}" "${service_contents}/Info.plist")
  add_dependencies(VellBundle ${target})
endfunction()

# A system tool stand-in (defaults, vell-sim, …) goes to bin/.
function(vell_tool_executable target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${VELL_TOOLS_DIR}")
  add_dependencies(VellBundle ${target})
endfunction()

# Writes a bundle's Info.plist for a test or benchmark executable or a service of a test bundle.
function(vell_test_bundle_info_plist destination identifier executable package_type)
  set(TEST_BUNDLE_IDENTIFIER "${identifier}")
  set(TEST_BUNDLE_EXECUTABLE "${executable}")
  set(TEST_BUNDLE_PACKAGE_TYPE "${package_type}")
  vell_bundle_info_plist("${PROJECT_SOURCE_DIR}/tests/Support/TestBundle.plist.in" "${destination}")
endfunction()

# Runs the test or benchmark executable `target` from a bundle of its own, <target>.app, laid out like the
# application's and identified as `identifier`, so that the service plumbing's peer checks (same bundle, same team) hold for it and
# for services placed beside it. Answers the bundle's path in `<target>_BUNDLE`.
function(vell_test_bundle target identifier)
  set(bundle "${CMAKE_CURRENT_BINARY_DIR}/${target}.app")
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${bundle}/Contents/MacOS")
  vell_test_bundle_info_plist("${bundle}/Contents/Info.plist" "${identifier}" ${target} "APPL")
  set(${target}_BUNDLE "${bundle}" PARENT_SCOPE)
endfunction()
