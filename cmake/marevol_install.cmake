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
# The man pages and the changelog, compressed as Debian's policy asks (gzip -n:
# no name or time inside, so the build is reproducible); man reads them so
# everywhere. The copyright file is in Debian's machine-readable format.
find_program(MAREVOL_GZIP gzip REQUIRED)
set(MAREVOL_GZIPPED "")
foreach(pair "docs/man/marevol.6:man/marevol.6.gz" "docs/man/marevol-course.1:man/marevol-course.1.gz"
             "data/debian/changelog:debian/changelog.gz")
  string(REPLACE ":" ";" pair "${pair}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  get_filename_component(dir ${CMAKE_BINARY_DIR}/${to} DIRECTORY)
  add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/${to}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
    COMMAND ${MAREVOL_GZIP} -9n -c ${CMAKE_SOURCE_DIR}/${from} > ${CMAKE_BINARY_DIR}/${to}
    DEPENDS ${CMAKE_SOURCE_DIR}/${from}
    COMMENT "Compressing ${from}")
  list(APPEND MAREVOL_GZIPPED ${CMAKE_BINARY_DIR}/${to})
endforeach()
add_custom_target(marevol_gzipped ALL DEPENDS ${MAREVOL_GZIPPED})
install(FILES ${CMAKE_BINARY_DIR}/man/marevol.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${CMAKE_BINARY_DIR}/man/marevol-course.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_BINARY_DIR}/debian/changelog.gz ${CMAKE_SOURCE_DIR}/data/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/org.marevol.Marevol.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_SOURCE_DIR}/data/desktop/org.marevol.Marevol.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# The Debian package. Its dependencies are computed from the programs' shared
# libraries (dpkg-shlibdeps). It is in section games, so its programs go to
# /usr/games (cmake/marevol_deb_layout.cmake moves them there; they still find
# ../share/marevol beside themselves).
set(MAREVOL_PACKAGE_MAINTAINER "MAREVOL II developers <marevol@example.org>"
    CACHE STRING "The .deb's Maintainer field: a name and a mail address")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME marevol)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "sailing race on a 16-colour screen")
set(CPACK_PACKAGE_DESCRIPTION
    "Steer a small sailboat through courses of coloured obstacles while the
wind turns and freshens at random. Comes with eight courses, a course
designer's tool (marevol-course) and winning replays.")
set(CPACK_PACKAGE_CONTACT "${MAREVOL_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MAREVOL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_SOURCE_DIR}/cmake/marevol_deb_layout.cmake)
# Only the game's own files: no tests, benchmarks or tools of the build.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};marevol;ALL;/")
include(CPack)
