# The browser build, configured with emcmake (scripts/web.sh):
#   marevol_site   the static site in <build>/site/: the page, marevol.js and
#                  marevol.wasm, marevol.dat and the default replays
#   marevol_tests  the unit tests of the core, run under node by CTest
# Included by CMakeLists.txt right after the core library is declared; the
# desktop backend, the tools and the benchmarks are not part of this build.

# C++ exceptions are thrown and caught in the browser too (the program's end,
# fatal errors). Wasm exceptions do not combine with asyncify here.
string(APPEND CMAKE_CXX_FLAGS " -fexceptions")
string(APPEND CMAKE_EXE_LINKER_FLAGS " -fexceptions")

# There is no libpng for wasm: pictures leave the page through its canvas.
get_target_property(web_core_sources marevol_core SOURCES)
list(FILTER web_core_sources EXCLUDE REGEX "program/png_writer\\.cpp$")
set_property(TARGET marevol_core PROPERTY SOURCES ${web_core_sources})
target_link_libraries(marevol_core PRIVATE marevol_warnings)

# --- the game in the page -------------------------------------------------
add_executable(marevol
  platform/web/key_entry.cpp
  platform/web/page.cpp
  platform/web/page_stream.cpp
  platform/web/web_backend.cpp
  app/web_main.cpp)
target_link_libraries(marevol PRIVATE marevol_core marevol_warnings)
# Blocking calls let the page run through asyncify (emscripten_sleep and the
# page's own waits); the page reaches the files through FS.
target_link_options(marevol PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS']")

# The same game with its wasm inside its JavaScript, for the page opened as a
# file (file://), where nothing can be fetched; with marevol-file.js (the
# page's modules as one classic script, the course file in it).
add_executable(marevol_single
  platform/web/key_entry.cpp
  platform/web/page.cpp
  platform/web/page_stream.cpp
  platform/web/web_backend.cpp
  app/web_main.cpp)
target_link_libraries(marevol_single PRIVATE marevol_core marevol_warnings)
target_link_options(marevol_single PRIVATE
  -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sSINGLE_FILE=1
  -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web -sFORCE_FILESYSTEM=1 -sEXIT_RUNTIME=0
  "-sEXPORTED_RUNTIME_METHODS=['FS']")

# --- the course editor's engine: checker, picture and solver ----------------
add_executable(marevol_studio
  ${MAREVOL_SUPPORT_SOURCES}
  ${MAREVOL_COURSE_CHECK_SOURCES}
  tools/course/solve_command.cpp
  ${MAREVOL_SEARCH_SOURCES}
  tools/studio/studio_wasm.cpp)
target_link_libraries(marevol_studio PRIVATE marevol_core marevol_warnings)
# web,worker: the editor's Solve runs this engine in a worker of its own
# (js/solve_worker.js), its checks and pictures in the page.
target_link_options(marevol_studio PRIVATE
  -sMODULARIZE=1 -sEXPORT_NAME=createStudio -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=web,worker -sFORCE_FILESYSTEM=1
  -sEXIT_RUNTIME=0 -sINVOKE_RUN=0
  "-sEXPORTED_FUNCTIONS=['_studio_check','_studio_courses','_studio_paint','_studio_picture_width','_studio_picture_height','_studio_display_rgb','_studio_solve','_studio_fix','_studio_fixed_length','_malloc','_free']"
  "-sEXPORTED_RUNTIME_METHODS=['ccall','UTF8ToString','HEAPU8']")

set(MAREVOL_SITE_DIR ${CMAKE_BINARY_DIR}/site)
# Node runs the site's build steps (icons, the bundle, compression) and the tests.
find_program(MAREVOL_NODE NAMES node nodejs REQUIRED)
set(web_page_files
  web/page/index.html
  web/page/manifest.webmanifest
  web/page/records.css
  web/page/style.css
  web/page/sw.js
  web/page/js/edit_history.js
  web/page/js/editor.js
  web/page/js/engine.js
  web/page/js/fetching.js
  web/page/js/gamepad.js
  web/page/js/grid.js
  web/page/js/keys.js
  web/page/js/main.js
  web/page/js/own_keys.js
  web/page/js/params.js
  web/page/js/player.js
  web/page/js/records.js
  web/page/js/records_wiring.js
  web/page/js/share.js
  web/page/js/sharp_scale.js
  web/page/js/solve_runner.js
  web/page/js/solve_worker.js
  web/page/js/sound.js
  web/page/js/storage.js
  web/page/js/studio.js
  web/page/js/touch.js
  web/page/js/view.js)
set(web_data_files
  data/marevol.dat
  data/replays/all.script
  data/replays/course-1.script
  data/replays/course-2.script
  data/replays/course-3.script
  data/replays/course-4.script
  data/replays/course-5.script
  data/replays/course-6.script
  data/replays/course-7.script
  data/replays/course-8.script)
set(web_site_outputs)
foreach(file ${web_page_files})
  string(REGEX REPLACE "^web/page/" "" rel ${file})
  add_custom_command(OUTPUT ${MAREVOL_SITE_DIR}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${file} ${MAREVOL_SITE_DIR}/${rel}
    DEPENDS ${CMAKE_SOURCE_DIR}/${file} VERBATIM)
  list(APPEND web_site_outputs ${MAREVOL_SITE_DIR}/${rel})
endforeach()
foreach(file ${web_data_files})
  string(REGEX REPLACE "^data/" "" rel ${file})
  add_custom_command(OUTPUT ${MAREVOL_SITE_DIR}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/${file} ${MAREVOL_SITE_DIR}/${rel}
    DEPENDS ${CMAKE_SOURCE_DIR}/${file} VERBATIM)
  list(APPEND web_site_outputs ${MAREVOL_SITE_DIR}/${rel})
endforeach()
add_custom_command(OUTPUT ${MAREVOL_SITE_DIR}/marevol.js ${MAREVOL_SITE_DIR}/marevol.wasm
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:marevol>/marevol.js $<TARGET_FILE_DIR:marevol>/marevol.wasm
          ${MAREVOL_SITE_DIR}/
  DEPENDS marevol VERBATIM)
add_custom_command(OUTPUT ${MAREVOL_SITE_DIR}/marevol_studio.js ${MAREVOL_SITE_DIR}/marevol_studio.wasm
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:marevol_studio>/marevol_studio.js
          $<TARGET_FILE_DIR:marevol_studio>/marevol_studio.wasm ${MAREVOL_SITE_DIR}/
  DEPENDS marevol_studio VERBATIM)
add_custom_command(OUTPUT ${MAREVOL_SITE_DIR}/marevol_single.js
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE_DIR:marevol_single>/marevol_single.js ${MAREVOL_SITE_DIR}/
  DEPENDS marevol_single VERBATIM)
set(web_modules ${web_page_files})
list(FILTER web_modules INCLUDE REGEX "\\.js$")
list(TRANSFORM web_modules PREPEND ${CMAKE_SOURCE_DIR}/)
add_custom_command(OUTPUT ${MAREVOL_SITE_DIR}/marevol-file.js
  COMMAND ${MAREVOL_NODE} ${CMAKE_SOURCE_DIR}/web/tools/bundle.mjs ${CMAKE_SOURCE_DIR}/web/page/js/main.js
          ${MAREVOL_SITE_DIR}/marevol-file.js --embed marevol.dat=${CMAKE_SOURCE_DIR}/data/marevol.dat
  DEPENDS ${web_modules} ${CMAKE_SOURCE_DIR}/web/tools/bundle.mjs ${CMAKE_SOURCE_DIR}/data/marevol.dat
  COMMENT "Making the page's modules one script for the page opened as a file" VERBATIM)
list(APPEND web_site_outputs ${MAREVOL_SITE_DIR}/marevol_single.js ${MAREVOL_SITE_DIR}/marevol-file.js)

# The site's icons, drawn from the game's boat as the desktop's icon is: the
# drawing runs as wasm under node, and node makes the PNG files.
add_executable(marevol_web_icon tools/icon/boat_icon_ppm.cpp)
target_link_libraries(marevol_web_icon PRIVATE marevol_core marevol_warnings)
target_link_options(marevol_web_icon PRIVATE -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sEXIT_RUNTIME=1)
foreach(size 192 512)
  set(icon ${MAREVOL_SITE_DIR}/icons/marevol-${size}.png)
  add_custom_command(OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${MAREVOL_SITE_DIR}/icons
    COMMAND ${MAREVOL_NODE} --no-experimental-fetch $<TARGET_FILE:marevol_web_icon> ${size} ${CMAKE_BINARY_DIR}/marevol-${size}.ppm
    COMMAND ${MAREVOL_NODE} ${CMAKE_SOURCE_DIR}/web/tools/ppm_to_png.mjs ${CMAKE_BINARY_DIR}/marevol-${size}.ppm ${icon}
    DEPENDS marevol_web_icon ${CMAKE_SOURCE_DIR}/web/tools/ppm_to_png.mjs
    COMMENT "Drawing the site's ${size} x ${size} icon" VERBATIM)
  list(APPEND web_site_outputs ${icon})
endforeach()

# Every compressible file also as .gz and .br beside it, for a server that
# sends them (web/tools/serve.mjs, scripts/web.sh --serve).
set(web_precompressed ${CMAKE_BINARY_DIR}/site-precompressed.stamp)
add_custom_command(OUTPUT ${web_precompressed}
  COMMAND ${MAREVOL_NODE} ${CMAKE_SOURCE_DIR}/web/tools/precompress.mjs ${MAREVOL_SITE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${web_precompressed}
  DEPENDS ${web_site_outputs} ${MAREVOL_SITE_DIR}/marevol.js ${MAREVOL_SITE_DIR}/marevol_studio.js
          ${CMAKE_SOURCE_DIR}/web/tools/precompress.mjs
  COMMENT "Compressing the site's files" VERBATIM)
add_custom_target(marevol_site ALL DEPENDS ${web_site_outputs} ${MAREVOL_SITE_DIR}/marevol.js
  ${MAREVOL_SITE_DIR}/marevol_studio.js ${web_precompressed})

# Headless replays timed whole under node, against the native build's
# (BENCHMARKS.md).
if(MAREVOL_BENCHMARKS)
  add_executable(marevol_replay_speed bench/replay_speed.cpp)
  target_link_libraries(marevol_replay_speed PRIVATE marevol_core marevol_warnings)
  # Built as the page is (asyncify), to give the page's frame cost.
  target_link_options(marevol_replay_speed PRIVATE -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536
    -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
endif()

# --- the unit tests under node ----------------------------------------------
if(MAREVOL_TESTS)
  enable_testing()
  # GoogleTest from the sources Debian ships with libgtest-dev.
  set(gtest_root /usr/src/googletest/googletest)
  add_library(web_gtest STATIC ${gtest_root}/src/gtest-all.cc ${gtest_root}/src/gtest_main.cc)
  target_include_directories(web_gtest SYSTEM PUBLIC ${gtest_root}/include PRIVATE ${gtest_root})

  # What the tests share, and the course checker without its PNG output.
  add_library(web_support STATIC ${MAREVOL_SUPPORT_SOURCES} ${MAREVOL_COURSE_CHECK_SOURCES})
  target_link_libraries(web_support PUBLIC marevol_core PRIVATE marevol_warnings)

  # The core's unit tests: the list both builds share (cmake/source_lists.cmake),
  # without those the native test program adds: the course tool's and the
  # image files' (they need libpng) and the search's (it needs threads).
  add_executable(marevol_tests
    ${MAREVOL_CORE_TEST_SOURCES}
    tests/web/test_key_entry.cpp
    platform/web/key_entry.cpp
    ${MAREVOL_FUZZ_TARGET_SOURCES})
  target_link_libraries(marevol_tests PRIVATE marevol_core web_support web_gtest marevol_warnings)
  set_property(TARGET marevol_tests APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/tests/web/node_environment.js)
  target_compile_definitions(marevol_tests PRIVATE
    MAREVOL_SOURCE_DIR="${CMAKE_SOURCE_DIR}" MAREVOL_BINARY_DIR="${CMAKE_BINARY_DIR}")
  # Node's own file system (the real files of the machine) and environment, a
  # stack as deep as a native one.
  target_link_options(marevol_tests PRIVATE
    --pre-js ${CMAKE_SOURCE_DIR}/tests/web/node_environment.js -sNODERAWFS=1 -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1 -sTOTAL_STACK=8388608 -sEXIT_RUNTIME=1)

  # Tests that need what wasm under node does not have: named pipes and
  # devices, huge sparse files, file names that are not UTF-8 (names are text
  # there), and the standard output and error as file descriptors that
  # GoogleTest can redirect (dup) to capture them.
  set(web_excluded_tests
    FaultCourseFileKind.NotAReadableFileIsAFatalReport
    FaultCourseFileKind.ReadErrorIsAFatalReport
    FaultEnormousCourseFile.*
    ScriptFileTest.WhatIsNotAReadableScriptFileIsRefused
    Scenario.F10AnswerInCodePage437FindsAFileNamedInUtf8
    HeadlessBackendTest.LineInputWithoutKeysEndsTheProgram
    ServiceTest.ReadLineTakesTheTrimmedAnswer
    ServiceTest.ReadLineAsksAgainWhenTextIsLeft
    ServiceTest.ReadLineBackspaceEditsTheLineAndTheScreen
    ServiceTest.ReadLineEndsTheProgramWhenTheScriptRunsOut
    ServiceTest.PausePromptsOnTheNextRowAndConsumesItsKey
    ServiceTest.EchoWritesEachPrintedLineAsUtf8
    ServiceTest.NoEchoWhenTheBackendDoesNotAskForIt)
  list(JOIN web_excluded_tests ":" web_excluded)
  # Shards run side by side.
  set(web_shards 6)
  math(EXPR last_shard "${web_shards} - 1")
  foreach(shard RANGE ${last_shard})
    add_test(NAME web_unit_tests.${shard}
      COMMAND ${MAREVOL_NODE} --no-experimental-fetch $<TARGET_FILE:marevol_tests> --gtest_filter=-${web_excluded})
    set_tests_properties(web_unit_tests.${shard} PROPERTIES TIMEOUT 900
      ENVIRONMENT "GTEST_TOTAL_SHARDS=${web_shards};GTEST_SHARD_INDEX=${shard}")
  endforeach()
endif()
