# Compiles the C++ sources of `target` in batches: each batch is a file of the build that includes up to
# VELL_UNITY_BATCH_SIZE of them, so that the headers they share are read once for the batch. A batch names its
# sources relative to the repository root, which is on every target's include path, so that a checkout in another
# folder compiles the very same text and finds it in the compiler cache (CMake's own unity batches name them by
# absolute path). A batch is written only when its text changes, so a re-configure rebuilds nothing. The sources
# stay on the target as headers, for IDEs; the batch's dependency file tells the build when one of them changes.
# A source marked SKIP_UNITY_BUILD_INCLUSION compiles by itself.
# Sixteen: two batches of eight made one took four fifths of their time, the headers being read once instead of
# twice (an item manager batch: 16 s against 20 s optimised).
set(VELL_UNITY_BATCH_SIZE 16)

# vell_compile_in_batches(<target> [SIZE <n>])
# Compiles the sources of `target` in batches of `n` (VELL_UNITY_BATCH_SIZE unless told) once its folder has added
# all of them (the deferred call reads its arguments when it runs, so they go in now, as text).
function(vell_compile_in_batches target)
  cmake_parse_arguments(ARG "" "SIZE" "" ${ARGN})
  if(NOT ARG_SIZE)
    set(ARG_SIZE ${VELL_UNITY_BATCH_SIZE})
  endif()
  cmake_language(EVAL CODE "cmake_language(DEFER CALL vell_unity_batches [[${target}]] ${ARG_SIZE})")
endfunction()

function(vell_unity_batches target batch_size)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  set(included "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}" NORMALIZE OUTPUT_VARIABLE path)
    get_source_file_property(compiles_alone "${path}" SKIP_UNITY_BUILD_INCLUSION)
    if(compiles_alone)
      continue()
    endif()
    cmake_path(IS_PREFIX PROJECT_SOURCE_DIR "${path}" NORMALIZE inside_repository)
    if(NOT inside_repository)
      message(FATAL_ERROR "${target}: ${source} is outside the repository, where no batch can name it")
    endif()
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${PROJECT_SOURCE_DIR}" OUTPUT_VARIABLE relative_path)
    list(APPEND included "${relative_path}")
    set_source_files_properties("${path}" PROPERTIES HEADER_FILE_ONLY ON)
  endforeach()

  list(LENGTH included count)
  set(first 0)
  set(number 1)
  while(first LESS count)
    list(SUBLIST included ${first} ${batch_size} members)
    set(text "// Sources of ${target}, compiled as one (vell_unity_batches).\n")
    foreach(member IN LISTS members)
      string(APPEND text "#include \"${member}\"\n")
    endforeach()
    set(batch "${binary_dir}/${target}.batches/Batch${number}.cpp")
    # The text goes in through one variable, so that nothing in it is taken for another to substitute.
    file(CONFIGURE OUTPUT "${batch}" CONTENT "@text@" @ONLY)
    target_sources(${target} PRIVATE "${batch}")
    # GCC warns of a type with linkage that holds one of an anonymous namespace (a coroutine's frame, say) where
    # the type is defined outside the main file, as a header's type would be in each includer; a batch's sources
    # are no headers.
    set_source_files_properties("${batch}"
      PROPERTIES COMPILE_OPTIONS "$<$<CXX_COMPILER_ID:GNU>:-Wno-subobject-linkage>")
    math(EXPR first "${first} + ${batch_size}")
    math(EXPR number "${number} + 1")
  endwhile()
endfunction()
