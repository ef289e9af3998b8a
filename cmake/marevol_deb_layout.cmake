# Run by CPack on the staged files before it packs the .deb: the programs move
# from /usr/bin to /usr/games, where Debian keeps the programs of section
# games. They still find ../share/marevol beside themselves.
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/marevol*")
if(NOT staged)
  message(FATAL_ERROR "marevol_deb_layout: no bin/marevol under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program ${staged})
  get_filename_component(bin ${program} DIRECTORY)
  get_filename_component(usr ${bin} DIRECTORY)
  get_filename_component(name ${program} NAME)
  file(MAKE_DIRECTORY ${usr}/games)
  file(RENAME ${program} ${usr}/games/${name})
  file(GLOB left ${bin}/*)
  if(NOT left)
    file(REMOVE_RECURSE ${bin})
  endif()
endforeach()
