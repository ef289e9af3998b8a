# Installing the game and packing it as a Debian package.
#
#   cmake --install build --prefix DIR     programs, course file, replays, docs,
#                                          man pages, desktop entry, icon, metainfo
#   cpack --config build/CPackConfig.cmake a .deb with computed dependencies
#
# The game finds its course file from any folder: beside the program, in
# ../share/marevol beside it (so an installed tree may be moved), or in the
# data folder configured here.
include(GNUInstallDirs)

set(MAREVOL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/marevol)
target_compile_definitions(marevol PRIVATE MAREVOL_DATA_DIR="${CMAKE_INSTALL_FULL_DATADIR}/marevol")

# The icon, drawn at build time from the game's own boat.
add_executable(marevol-icon ${CMAKE_SOURCE_DIR}/tools/icon/boat_icon.cpp)
target_link_libraries(marevol-icon PRIVATE marevol_core marevol_warnings)
set(MAREVOL_ICON_SIZES 48 128 256)
set(MAREVOL_ICONS "")
foreach(size ${MAREVOL_ICON_SIZES})
  set(icon ${CMAKE_BINARY_DIR}/icons/${size}/marevol.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}
    COMMAND marevol-icon ${size} ${icon}
    DEPENDS marevol-icon
    COMMENT "Drawing the ${size} x ${size} icon")
  list(APPEND MAREVOL_ICONS ${icon})
  install(FILES ${icon} DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
add_custom_target(marevol_icons ALL DEPENDS ${MAREVOL_ICONS})

install(TARGETS marevol RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET marevol-course)
  install(TARGETS marevol-course RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(FILES ${CMAKE_SOURCE_DIR}/data/marevol.dat DESTINATION ${MAREVOL_INSTALL_DATADIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/replays DESTINATION ${MAREVOL_INSTALL_DATADIR})
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${CMAKE_SOURCE_DIR}/docs/COURSES.md
              ${CMAKE_SOURCE_DIR}/docs/INPUT_ERRORS.md
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/courses DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/marevol.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_SOURCE_DIR}/docs/man/marevol-course.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/org.marevol.Marevol.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/org.marevol.Marevol.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package. Its dependencies are computed from the programs' shared
# libraries (dpkg-shlibdeps).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marevol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sailing race on a 16-colour screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a small sailboat through courses of coloured obstacles while the wind turns and freshens at random. Comes with eight courses, a course designer's tool (marevol-course) and winning replays.")
set(CPACK_PACKAGE_CONTACT "MAREVOL II developers <marevol@localhost>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Only the game's own files: no tests, benchmarks or tools of the build.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};marevol;ALL;/")
include(CPack)
