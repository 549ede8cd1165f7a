# Helpers that every folder uses to declare its targets.
#
# Two aggregate targets collect what a check builds, so that a configuration
# builds only what it runs: zan_tests (every test binary; the asan and ci
# build presets) and zan_fuzzers (every fuzz target; the fuzz build preset).

# zan_aggregate(AGGREGATE TARGET): TARGET is built with AGGREGATE.
function(zan_aggregate aggregate target)
  if(NOT TARGET ${aggregate})
    add_custom_target(${aggregate})
  endif()
  add_dependencies(${aggregate} ${target})
endfunction()

# zan_library(NAME SOURCES... [DEPS targets...])
# A static library of one layer; its folder's parent is on the include path so
# headers are included as "platform/host/host.h", "res/zip.h" and so on.
function(zan_library name)
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${Z_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(Z_DEPS)
    target_link_libraries(${name} PUBLIC ${Z_DEPS})
  endif()
endfunction()

# zan_objects(NAME SOURCES... [DEPS targets...])
# The objects of a library that is linked statically into the tests and
# loaded as a module by the program (zan_module): compiled once,
# position-independent. Their names stay inside the module but for its
# entry (ZAN_MODULE_ENTRY), so its calls among its own functions are
# direct and may be inlined as in the program. DEPS give what compiling
# them needs (include paths).
function(zan_objects name)
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} OBJECT ${Z_SOURCES})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  if(Z_DEPS)
    target_link_libraries(${name} PRIVATE ${Z_DEPS})
  endif()
endfunction()

# The build folder of the programs and the modules they open: a program
# looks for its modules in its own folder first (app/app_modules.cpp).
set(ZAN_PROGRAM_DIR ${PROJECT_BINARY_DIR}/app)
# Every external definition of the host, which the programs export to their
# modules (the rule is in platform/host).
set(ZAN_HOST_EXPORTS ${PROJECT_BINARY_DIR}/platform/host/zan_host_exports.list)

# zan_module(NAME OBJECTS objects-target [DEPS libraries...])
# A module the programs open with dlopen (platform/host/host_module.h), NAME.so
# beside them: the objects with the outside libraries they need and without
# the host, whose functions the module finds in the program that opened it.
function(zan_module name)
  cmake_parse_arguments(Z "" "OBJECTS" "DEPS" ${ARGN})
  add_library(${name} MODULE $<TARGET_OBJECTS:${Z_OBJECTS}>)
  target_link_libraries(${name} PRIVATE ${Z_DEPS})
  set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${ZAN_PROGRAM_DIR})
  set_property(GLOBAL APPEND PROPERTY ZAN_MODULES ${name})
endfunction()

# zan_program(TARGET)
# A program that opens the modules: the whole host linked in (a module may
# call any of its functions, even one the program itself never does) and
# exported, built beside the modules, which are built with it.
function(zan_program target)
  target_link_libraries(${target} PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,zan_host>")
  set_property(TARGET ${target} PROPERTY LINK_LIBRARY_OVERRIDE_zan_host WHOLE_ARCHIVE)
  target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${ZAN_HOST_EXPORTS}")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ZAN_HOST_EXPORTS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${ZAN_PROGRAM_DIR})
  get_property(modules GLOBAL PROPERTY ZAN_MODULES)
  add_dependencies(${target} zan_host_exports ${modules})
endfunction()

# zan_test(NAME LABEL area [TIMEOUT seconds] [WRAPPER command...] SOURCES... [DEPS targets...])
# One test binary, registered with CTest once (not once per case) under its area label.
# WRAPPER runs it inside another command (xvfb-run for the window's tests).
# CTest kills it after TIMEOUT seconds (default 30): a loop that no longer ends
# fails at once instead of holding CI. Give a binary whose cases take longer
# (under the sanitizers on a slow machine) a larger limit, measured.
function(zan_test name)
  cmake_parse_arguments(Z "" "LABEL;TIMEOUT" "SOURCES;DEPS;WRAPPER" ${ARGN})
  if(NOT Z_TIMEOUT)
    set(Z_TIMEOUT 30)
  endif()
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE zan_testsupport ${Z_DEPS} GTest::gtest GTest::gmock)
  add_test(NAME ${name} COMMAND ${Z_WRAPPER} $<TARGET_FILE:${name}> --gtest_brief=1)
  set_tests_properties(${name} PROPERTIES LABELS "${Z_LABEL}" TIMEOUT ${Z_TIMEOUT}
    ENVIRONMENT "ZAN_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  zan_aggregate(zan_tests ${name})
endfunction()

# zan_bench(NAME SOURCES... [DEPS targets...])
function(zan_bench name)
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE zan_benchsupport ${Z_DEPS} benchmark::benchmark)
endfunction()

# zan_fuzz(NAME SOURCES... [DEPS targets...])
# A libFuzzer target; `fuzz_smoke` runs each one briefly.
function(zan_fuzz name)
  cmake_parse_arguments(Z "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${Z_SOURCES})
  target_link_libraries(${name} PRIVATE ${Z_DEPS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  set_property(GLOBAL APPEND PROPERTY ZAN_FUZZ_TARGETS ${name})
  zan_aggregate(zan_fuzzers ${name})
endfunction()
