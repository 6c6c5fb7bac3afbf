# Tests of the SDL2 window backend: the pure parts without a window, then the
# real window under a private X server.
add_executable(sdl2_tests
  ${CMAKE_CURRENT_LIST_DIR}/key_map_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl2_backend_math_test.cpp)
target_link_libraries(sdl2_tests PRIVATE display_sdl2 GTest::gtest_main)
gtest_discover_tests(sdl2_tests)

# Exits 77 when Xvfb, xdotool or ImageMagick's import is missing.
add_test(NAME window_test_a
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:demo_a> "#FFFF55")
add_test(NAME window_test_b
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:demo_b> "#0000AA")
set_tests_properties(window_test_a window_test_b PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)
