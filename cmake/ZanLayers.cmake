# The layering of the project's libraries: calls go down only, so the link
# graph among them has no cycle. zan_check_layers(), called once every folder
# has declared its targets, stops the configuration when a cycle appears and,
# with the tests, registers `layers_symbols`, which holds the same rule at
# the level of symbols: a library may use only what it, or a library it
# declares below it, defines (a reference that only links because of the
# order of the link line is a hidden upward call). `layers_includes` holds
# the include arrows the link graph cannot see (ZAN_INCLUDE_RULES below):
# between the folders of one library, and past a layer meant to stand
# between two libraries. It also registers `test_limits`, which fails when a
# test has no time limit of its own.

# Include arrows that must not exist, FROM[,FROM...]:TO (a FROM folder alone,
# or with "/**" its subfolders too; TO with its subfolders):
# - the presentation reads the game only through the guarded queries of the
#   Windows emulation, never the machine;
# - the game and its run-time library reach the host only through the
#   emulated Windows (KERNEL, DOS, USER, GDI);
# - the presentation's core, windowless mode and the Birth view reach the DOS
#   look only through the table it registers (present/present_dos_look.h),
#   as the DOS look is built on them.
set(ZAN_INCLUDE_RULES
  "present/**:platform/vm"
  "rt/**,core/**:platform/host"
  "present,present/wl/**,present/bs/**:present/dos")

# The static libraries of the project (zan_*) declared in dir and below.
function(_zan_collect_libraries dir out)
  set(found "")
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t IN LISTS targets)
    get_target_property(type ${t} TYPE)
    if(type STREQUAL "STATIC_LIBRARY" AND t MATCHES "^zan_")
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    _zan_collect_libraries(${sub} below)
    list(APPEND found ${below})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(zan_check_layers)
  _zan_collect_libraries(${PROJECT_SOURCE_DIR} libs)
  # The direct project dependencies of each library.
  foreach(t IN LISTS libs)
    get_target_property(links ${t} LINK_LIBRARIES)
    set(direct_${t} "")
    foreach(l IN LISTS links)
      if(l IN_LIST libs)
        list(APPEND direct_${t} ${l})
      endif()
    endforeach()
  endforeach()

  # Peel off the libraries whose dependencies are all placed; what is left
  # when nothing more can be placed lies on a cycle or above one.
  set(remaining ${libs})
  set(order "")
  while(remaining)
    set(placed "")
    foreach(t IN LISTS remaining)
      set(ready TRUE)
      foreach(d IN LISTS direct_${t})
        if(d IN_LIST remaining)
          set(ready FALSE)
        endif()
      endforeach()
      if(ready)
        list(APPEND placed ${t})
      endif()
    endforeach()
    if(NOT placed)
      set(edges "")
      foreach(t IN LISTS remaining)
        foreach(d IN LISTS direct_${t})
          if(d IN_LIST remaining)
            string(APPEND edges "\n  ${t} -> ${d}")
          endif()
        endforeach()
      endforeach()
      message(FATAL_ERROR "The project's libraries form a cycle (calls must go down only):${edges}")
    endif()
    list(REMOVE_ITEM remaining ${placed})
    list(APPEND order ${placed})
  endwhile()

  if(NOT ZAN_TESTS)
    return()
  endif()
  # Each library with everything below it, for the symbol check.
  set(args "")
  foreach(t IN LISTS order)
    set(below_${t} "")
    foreach(d IN LISTS direct_${t})
      list(APPEND below_${t} ${d} ${below_${d}})
    endforeach()
    list(REMOVE_DUPLICATES below_${t})
    string(JOIN "," below ${below_${t}})
    list(APPEND args "${t}=$<TARGET_FILE:${t}>=${below}")
  endforeach()
  find_package(Python3 COMPONENTS Interpreter REQUIRED)
  add_test(NAME layers_symbols
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/suite/check_layers.py
      --nm ${CMAKE_NM} ${args})
  set_tests_properties(layers_symbols PROPERTIES LABELS suite TIMEOUT 240)
  add_test(NAME layers_includes
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/suite/check_includes.py
      ${PROJECT_SOURCE_DIR} ${ZAN_INCLUDE_RULES})
  set_tests_properties(layers_includes PROPERTIES LABELS suite TIMEOUT 30)
  # The suite's other rule: every test has a time limit of its own.
  add_test(NAME test_limits
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/suite/check_limits.py
      ${CMAKE_CTEST_COMMAND} ${PROJECT_BINARY_DIR})
  set_tests_properties(test_limits PROPERTIES LABELS suite TIMEOUT 60)
endfunction()
