# Unit tests of the desktop backend's parts (scaler, key repeat, window
# layout, the sound's timeline) and a race played with a virtual game
# controller, linked with the backend itself.
if(MAREVOL_TESTS AND TARGET marevol_sdl)
  add_executable(marevol_sdl_tests
    tests/sdl/test_controller.cpp
    tests/sdl/test_picture_scaler.cpp
    tests/sdl/test_settings_store.cpp
    tests/sdl/test_tone_schedule.cpp
    tests/sdl/test_window_icon.cpp
    tests/sdl/test_window_parts.cpp)
  target_link_libraries(marevol_sdl_tests PRIVATE marevol_sdl marevol_support marevol_warnings GTest::gtest GTest::gtest_main)
  gtest_discover_tests(marevol_sdl_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()

# The desktop's own window tests, run like the other whole-program tests:
# key help and notes in the title, key repeat and pausing, opening sizes, sound.
if(MAREVOL_TESTS)
  foreach(name window_keys window_settings window_size window_sound)
    add_test(NAME program.${name} COMMAND bash ${CMAKE_SOURCE_DIR}/tests/programs/${name}.sh)
    set_tests_properties(program.${name} PROPERTIES TIMEOUT 600
      ENVIRONMENT "MAREVOL=$<TARGET_FILE:marevol>;MAREVOL_SOURCE_DIR=${CMAKE_SOURCE_DIR};MAREVOL_BINARY_DIR=${CMAKE_BINARY_DIR};MAREVOL_HAVE_SDL=${MAREVOL_HAVE_SDL};SDL_AUDIODRIVER=dummy")
  endforeach()
  # The rhythm check times the sound device's samples against the wall clock;
  # it runs alone so that the rest of the suite does not starve the game's
  # thread while it measures.
  set_tests_properties(program.window_sound PROPERTIES RUN_SERIAL TRUE)
endif()
