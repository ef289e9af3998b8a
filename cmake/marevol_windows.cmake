# The Windows programs' resources: marevol.exe carries the game's boat as its
# icon (drawn at build time by marevol-icon, run under wine) and version
# information; the course tool carries version information too.
if(NOT WIN32)
  return()
endif()
enable_language(RC)
set(MAREVOL_ICO ${CMAKE_BINARY_DIR}/windows/marevol.ico)
add_custom_command(OUTPUT ${MAREVOL_ICO}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/windows
  COMMAND marevol-icon --ico ${MAREVOL_ICO}
  DEPENDS marevol-icon
  COMMENT "Drawing the Windows icon")
add_custom_target(marevol_ico DEPENDS ${MAREVOL_ICO})

# marevol_resources TARGET FILE-NAME DESCRIPTION
function(marevol_resources target file description)
  set(MAREVOL_FILE_NAME ${file})
  set(MAREVOL_FILE_DESCRIPTION ${description})
  set(rc ${CMAKE_BINARY_DIR}/windows/${target}.rc)
  configure_file(${CMAKE_SOURCE_DIR}/data/windows/marevol.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS ${MAREVOL_ICO})
  add_dependencies(${target} marevol_ico)
endfunction()

marevol_resources(marevol marevol.exe "MAREVOL II, a sailing race")
if(TARGET marevol-course)
  marevol_resources(marevol-course marevol-course.exe "MAREVOL II course tool")
endif()
