# Read at the first project() call (the presets name this file in
# CMAKE_PROJECT_TOP_LEVEL_INCLUDES): a missing compiler or package stops the
# configure step with the Debian package to install and the scripts/deps group
# that installs it, instead of CMake's bare "could not find".

# CMake package -> Debian package. scripts/check-deps compares what the build
# really finds with the groups of scripts/deps.
set(ZAN_DEBIAN_GTest "libgtest-dev and libgmock-dev")
set(ZAN_DEBIAN_ZLIB "zlib1g-dev")
set(ZAN_DEBIAN_PNG "libpng-dev")
set(ZAN_DEBIAN_Python3 "python3")
set(ZAN_DEBIAN_benchmark "libbenchmark-dev")
set(ZAN_DEBIAN_PkgConfig "pkg-config")

# The scripts/deps group of this configuration.
if(ZAN_FUZZ)
  set(ZAN_DEPS_GROUP fuzz)
elseif(ZAN_SANITIZE)
  set(ZAN_DEPS_GROUP asan)
elseif(ZAN_BENCH)
  set(ZAN_DEPS_GROUP bench)
elseif(NOT DEFINED ZAN_TESTS OR ZAN_TESTS)
  set(ZAN_DEPS_GROUP test)
else()
  set(ZAN_DEPS_GROUP run)
endif()

function(zan_missing what debian)
  message(FATAL_ERROR "zan64: ${what} is missing: install the Debian package ${debian} "
    "(as root, scripts/deps ${ZAN_DEPS_GROUP} installs it; otherwise it prints the apt-get "
    "line to run).")
endfunction()

# The compiler the preset names (clang++-16 for the fuzz targets), before
# CMake tries it.
foreach(lang C CXX)
  if(DEFINED CMAKE_${lang}_COMPILER AND NOT IS_ABSOLUTE "${CMAKE_${lang}_COMPILER}")
    find_program(ZAN_${lang}_COMPILER_PATH "${CMAKE_${lang}_COMPILER}")
    if(NOT ZAN_${lang}_COMPILER_PATH)
      string(REGEX REPLACE "\\+\\+" "" zan_debian "${CMAKE_${lang}_COMPILER}")
      zan_missing("the compiler ${CMAKE_${lang}_COMPILER}" "${zan_debian}")
    endif()
  endif()
endforeach()
if(NOT DEFINED CMAKE_CXX_COMPILER AND NOT DEFINED ENV{CXX})
  find_program(ZAN_CXX_COMPILER_PATH c++)
  if(NOT ZAN_CXX_COMPILER_PATH)
    zan_missing("the C++ compiler" "g++")
  endif()
endif()

# Every find_package of the project comes here. REQUIRED is taken out so that
# a missing package ends with the message above rather than CMake's own.
macro(zan_provide_package method name)
  set(zan_args_${name} ${ARGN})
  list(FIND zan_args_${name} REQUIRED zan_required_${name})
  list(REMOVE_ITEM zan_args_${name} REQUIRED)
  find_package(${name} ${zan_args_${name}} QUIET BYPASS_PROVIDER)
  if(NOT ${name}_FOUND AND NOT zan_required_${name} EQUAL -1)
    if(DEFINED ZAN_DEBIAN_${name})
      zan_missing("the CMake package ${name}" "${ZAN_DEBIAN_${name}}")
    else()
      message(FATAL_ERROR "zan64: the CMake package ${name} was not found. Add the Debian package "
        "that provides it to scripts/deps and to cmake/ZanPackages.cmake.")
    endif()
  endif()
endmacro()
cmake_language(SET_DEPENDENCY_PROVIDER zan_provide_package SUPPORTED_METHODS FIND_PACKAGE)
