# Run by CPack on the staged files before it packs the .deb: the programs move
# from /usr/bin to /usr/games, where Debian keeps the programs of section
# games. They still find ../share/marevol beside themselves.
set(usr "${CPACK_TEMPORARY_INSTALL_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
if(NOT EXISTS "${usr}/bin/marevol")
  message(FATAL_ERROR "marevol_deb_layout: no ${usr}/bin/marevol")
endif()
file(MAKE_DIRECTORY "${usr}/games")
foreach(name marevol marevol-course)
  if(EXISTS "${usr}/bin/${name}")
    file(RENAME "${usr}/bin/${name}" "${usr}/games/${name}")
  endif()
endforeach()
# An empty bin/ is left out of the package (rmdir removes only an empty one).
execute_process(COMMAND rmdir "${usr}/bin" ERROR_QUIET)
