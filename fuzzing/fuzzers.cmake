# The libFuzzer targets of the fuzz build (QUORVANE_FUZZING=ON, clang).
#
# quorvane_add_fuzzer(<name> SOURCES ... [LIBRARIES ...] [INCLUDES ...])
#   One fuzz target, built as fuzzers/<name> in the build folder. Its seed corpus is the folder
#   corpus/<name>/ beside the CMakeLists.txt that calls this, its dictionary, when that file
#   exists, <name>.dict there, and its options, when that file exists, <name>.options there
#   (for now one line, "test_runs=<n>": how many inputs `make test` runs after the corpus).
#   scripts/fuzz.sh runs every target so added, over its corpus and then for a given time or a
#   given number of inputs. The helpers of fuzzing/ (fuzz_input.h, reference_text.h) are on the
#   include path.
#
# All targets together build as quorvane_fuzzers.

add_custom_target(quorvane_fuzzers)
set_property(GLOBAL PROPERTY QUORVANE_FUZZER_LINES "")

function(quorvane_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;INCLUDES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${QUORVANE_SOURCE_DIR}/fuzzing ${ARG_INCLUDES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzzers)
  add_dependencies(quorvane_fuzzers ${name})

  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${name})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "fuzz target ${name}: no seed corpus at ${corpus}")
  endif()
  set(dictionary ${CMAKE_CURRENT_SOURCE_DIR}/${name}.dict)
  if(NOT EXISTS ${dictionary})
    set(dictionary "")
  endif()
  set(options ${CMAKE_CURRENT_SOURCE_DIR}/${name}.options)
  if(NOT EXISTS ${options})
    set(options "")
  endif()
  set_property(GLOBAL APPEND PROPERTY QUORVANE_FUZZER_LINES
    "${name}\t${corpus}\t${dictionary}\t${options}")
endfunction()

# fuzzers.tsv in the build folder: one line per target,
# "name<TAB>corpus<TAB>dictionary<TAB>options" (the last two may be empty).
function(quorvane_write_fuzzer_list)
  get_property(lines GLOBAL PROPERTY QUORVANE_FUZZER_LINES)
  list(JOIN lines "\n" content)
  file(WRITE ${CMAKE_BINARY_DIR}/fuzzers.tsv "${content}\n")
endfunction()
