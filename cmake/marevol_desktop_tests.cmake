# Unit tests of the desktop backend's parts (scaler, key repeat, window
# layout), linked with the backend itself.
if(MAREVOL_TESTS AND TARGET marevol_sdl)
  add_executable(marevol_sdl_tests
    tests/sdl/test_picture_scaler.cpp
    tests/sdl/test_window_parts.cpp)
  target_link_libraries(marevol_sdl_tests PRIVATE marevol_sdl marevol_warnings GTest::gtest GTest::gtest_main)
  gtest_discover_tests(marevol_sdl_tests DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 600 ENVIRONMENT "SDL_AUDIODRIVER=dummy")
endif()
