# Compiler flags, cache, linker and unity batches shared by every target.
# The choices per configuration are measured; docs/building.md has the figures.

if(NOT CMAKE_BUILD_TYPE AND NOT CMAKE_CONFIGURATION_TYPES)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

add_compile_options(-Wall -Wextra)
# Pipes between the compiler's passes instead of temporary files: a unity
# batch's assembly runs to hundreds of megabytes, and CI once ran out of room
# for it in the temporary folder.
add_compile_options(-pipe)

# ccache when present; with these settings a fresh clone reuses the cache.
# CCACHE_DISABLE=1 in the environment switches it off.
find_program(ZAN_CCACHE ccache)
if(ZAN_CCACHE)
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_NOHASHDIR=1
      CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} ${ZAN_CCACHE})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_C_COMPILER_LAUNCHER})
endif()

# The fastest linker there is: mold, else lld, else the compiler's default.
find_program(ZAN_MOLD mold)
if(ZAN_MOLD)
  add_link_options(-fuse-ld=mold)
else()
  find_program(ZAN_LLD ld.lld)
  if(ZAN_LLD)
    add_link_options(-fuse-ld=lld)
  endif()
endif()

# Unity builds: each target's sources compiled in batches of ZAN_UNITY_BATCH
# files, so the headers are parsed once per batch instead of once per file.
# The files of a batch see each other's file-local names; docs/building.md
# says how sources stay unity-safe.
option(ZAN_UNITY "Compile each target's sources in unity batches" OFF)
set(ZAN_UNITY_BATCH 8 CACHE STRING "Sources per unity batch")
if(ZAN_UNITY)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE ${ZAN_UNITY_BATCH})
endif()

if(ZAN_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

if(ZAN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "the fuzz targets need clang (use the fuzz preset)")
  endif()
  # Everything the fuzzers reach carries coverage; only the fuzz targets link the driver.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()
