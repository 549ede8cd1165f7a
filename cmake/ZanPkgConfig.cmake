# Included by the top-level CMakeLists.txt. The Debian package of each
# pkg-config module the project uses, so that a missing one stops the
# configure step naming the package to install (with the scripts/deps group
# when the presets' cmake/ZanPackages.cmake is loaded).

# pkg-config module -> Debian package, for zan_pkg_modules.
set(ZAN_DEBIAN_PC_gtk+-3.0 "libgtk-3-dev")
set(ZAN_DEBIAN_PC_x11 "libx11-dev")
set(ZAN_DEBIAN_PC_xext "libxext-dev")
set(ZAN_DEBIAN_PC_xfixes "libxfixes-dev")
set(ZAN_DEBIAN_PC_SDL2_mixer "libsdl2-mixer-dev")
set(ZAN_DEBIAN_PC_sdl2 "libsdl2-dev")
set(ZAN_DEBIAN_PC_pixman-1 "libpixman-1-dev")
set(ZAN_DEBIAN_PC_freetype2 "libfreetype-dev")

# pkg_check_modules(prefix IMPORTED_TARGET modules...) for the project: a
# missing module stops the configure step naming its Debian package.
macro(zan_pkg_modules prefix)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(${prefix} QUIET IMPORTED_TARGET ${ARGN})
  if(NOT ${prefix}_FOUND)
    set(zan_pc_missing "")
    foreach(zan_pc_module ${ARGN})
      pkg_check_modules(zan_pc_one QUIET ${zan_pc_module})
      if(NOT zan_pc_one_FOUND)
        if(DEFINED ZAN_DEBIAN_PC_${zan_pc_module})
          list(APPEND zan_pc_missing "${ZAN_DEBIAN_PC_${zan_pc_module}}")
        else()
          message(FATAL_ERROR "zan64: the pkg-config module ${zan_pc_module} was not found. Add "
            "the Debian package that provides it to scripts/deps and to cmake/ZanPackages.cmake.")
        endif()
      endif()
    endforeach()
    list(JOIN zan_pc_missing " and " zan_pc_debian)
    if(COMMAND zan_missing)
      zan_missing("the pkg-config module of ${prefix}" "${zan_pc_debian}")
    else()
      message(FATAL_ERROR "zan64: ${prefix} is missing: install the Debian package ${zan_pc_debian}.")
    endif()
  endif()
endmacro()
