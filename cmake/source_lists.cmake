# Source lists that the native build (CMakeLists.txt) and the browser build
# (cmake/web.cmake) share, so that a file is added in one place for both.

# What tests, benchmarks, fuzz targets and tools share.
set(MAREVOL_SUPPORT_SOURCES
  support/course_records.cpp
  support/probe_offsets.cpp
  support/temp_dir.cpp
  support/trace_fields.cpp)

# The course tool without its PNG output: checking, reports, diagnosis, mends,
# the line-end fix and the course picture.
set(MAREVOL_COURSE_CHECK_SOURCES
  tools/course/course_check.cpp
  tools/course/number_text_checks.cpp
  tools/course/obstacle_checks.cpp
  tools/course/course_picture.cpp
  tools/course/course_screen.cpp
  tools/course/course_text.cpp
  tools/course/diagnosis.cpp
  tools/course/file_bytes.cpp
  tools/course/line_ends.cpp
  tools/course/mends.cpp
  tools/course/report_format.cpp
  tools/course/report_spool.cpp)

# The search for a winning line, shared by the pilot and the course tool's solve.
set(MAREVOL_SEARCH_SOURCES
  tools/search/beam_search.cpp
  tools/search/boat_model.cpp
  tools/search/course_model.cpp
  tools/search/course_solver.cpp
  tools/search/plan_player.cpp
  tools/search/replay_script.cpp
  tools/search/wind_forecast.cpp
  tools/search/worker_team.cpp)

# The fuzz targets' bodies: built into the libFuzzer programs, and run in the
# test suite over their kept inputs.
set(MAREVOL_FUZZ_TARGET_SOURCES
  fuzz/targets/course_file_target.cpp
  fuzz/targets/text_targets.cpp
  fuzz/targets/tool_targets.cpp)
# The unit tests that both builds run (the native build adds those of the
# course tool, the image files and the search).
set(MAREVOL_CORE_TEST_SOURCES
  tests/test_course_file.cpp
  tests/test_course_file_location.cpp
  tests/test_course_identity.cpp
  tests/test_boat_strings.cpp
  tests/test_box_run.cpp
  tests/test_cp437.cpp
  tests/test_default_courses.cpp
  tests/test_display.cpp
  tests/test_faults.cpp
  tests/test_fuzz_regressions.cpp
  tests/test_headless_backend.cpp
  tests/test_keyboard.cpp
  tests/test_melody.cpp
  tests/test_number_reader.cpp
  tests/test_numbers.cpp
  tests/test_probes.cpp
  tests/test_random.cpp
  tests/test_recording_backend.cpp
  tests/test_records_store.cpp
  tests/test_rule_boat.cpp
  tests/test_rule_controls.cpp
  tests/test_rule_course_view.cpp
  tests/test_rule_frame_order.cpp
  tests/test_rule_panel.cpp
  tests/test_rule_race_end.cpp
  tests/test_rule_screen.cpp
  tests/test_rule_sailing.cpp
  tests/test_rule_startup.cpp
  tests/test_sailing.cpp
  tests/test_scenarios.cpp
  tests/test_screen.cpp
  tests/test_script.cpp
  tests/test_script_file.cpp
  tests/test_service.cpp
  tests/test_soak.cpp
  tests/test_stop_signals.cpp
  tests/test_support.cpp
  tests/test_turtle.cpp
  tests/test_turtle_cache.cpp
  tests/test_user_dirs.cpp
  tests/test_wind.cpp)
