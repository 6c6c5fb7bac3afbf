# Tests of the SDL2 window backend: the pure parts without a window, then the
# real window under a private X server.
add_executable(sdl2_tests
  ${CMAKE_CURRENT_LIST_DIR}/key_map_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/page_spreader_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl2_backend_math_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sdl2_presenter_test.cpp)
target_link_libraries(sdl2_tests PRIVATE platform_sdl2 GTest::gtest_main)
gtest_discover_tests(sdl2_tests)

# Exits 77 when Xvfb, xdotool or ImageMagick's import is missing.
add_test(NAME window_test_a
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:demo_a>)
add_test(NAME window_test_b
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:demo_b>)
set_tests_properties(window_test_a window_test_b PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)

# The window's picture, screenshot against the rule it is drawn by, exact on
# every row that mixes no two page rows; resized and fullscreen too.
add_executable(window_picture_probe ${CMAKE_CURRENT_LIST_DIR}/window_picture_probe.cpp)
target_link_libraries(window_picture_probe PRIVATE platform_sdl2)
add_test(NAME window_picture
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_picture_test.sh $<TARGET_FILE:window_picture_probe>)
set_tests_properties(window_picture PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 90)

# Reliability in a real window: key floods, window faults, the ways a program
# is ended, no display. x11_probe does what xdotool cannot (the close button,
# taking the focus away, counting the frames shown).
find_package(X11)
if(X11_FOUND)
  add_executable(x11_probe ${CMAKE_CURRENT_LIST_DIR}/x11_probe.cpp)
  target_link_libraries(x11_probe PRIVATE X11::X11)
  set(x11_probe_path $<TARGET_FILE:x11_probe>)
else()
  set(x11_probe_path "")
endif()
foreach(demo demo_a demo_b)
  add_test(NAME window_flood_${demo}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_flood_test.sh $<TARGET_FILE:${demo}>)
  add_test(NAME window_faults_${demo}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_faults_test.sh $<TARGET_FILE:${demo}> "${x11_probe_path}")
  add_test(NAME window_endings_${demo}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_endings_test.sh $<TARGET_FILE:${demo}> "${x11_probe_path}")
  set_tests_properties(window_flood_${demo} window_faults_${demo} window_endings_${demo}
    PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endforeach()
foreach(demo demo_a demo_b)
  add_test(NAME display_lost_${demo}
    COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/display_lost_test.sh $<TARGET_FILE:${demo}>)
  set_tests_properties(display_lost_${demo} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
endforeach()
add_test(NAME no_display COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/no_display_test.sh $<TARGET_FILE:demo_a> $<TARGET_FILE:demo_b>)

# Real X key events against the texts a program reads (key_probe prints them).
add_executable(key_probe ${CMAKE_CURRENT_LIST_DIR}/key_probe.cpp)
target_link_libraries(key_probe PRIVATE platform_sdl2)
add_test(NAME window_keys COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/window_keys_test.sh $<TARGET_FILE:key_probe>)
set_tests_properties(window_keys PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)

# The backend's keyboard and game controller input on the dummy video driver.
add_executable(sdl2_input_tests ${CMAKE_CURRENT_LIST_DIR}/sdl2_input_test.cpp)
target_link_libraries(sdl2_input_tests PRIVATE platform_sdl2 GTest::gtest_main)
gtest_discover_tests(sdl2_input_tests PROPERTIES TIMEOUT 60)

# Signals that land between the window's waits on X, under a private Xvfb.
add_executable(sdl2_signal_tests ${CMAKE_CURRENT_LIST_DIR}/sdl2_signal_test.cpp)
target_link_libraries(sdl2_signal_tests PRIVATE platform_sdl2 GTest::gtest_main)
add_test(NAME window_signals COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/x_server_test.sh $<TARGET_FILE:sdl2_signal_tests>)
set_tests_properties(window_signals PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

# The backend's tick waits on scripted clocks, on SDL's dummy video driver.
add_executable(sdl2_clock_tests ${CMAKE_CURRENT_LIST_DIR}/sdl2_clock_test.cpp)
target_link_libraries(sdl2_clock_tests PRIVATE platform_sdl2 GTest::gtest_main)
gtest_discover_tests(sdl2_clock_tests PROPERTIES TIMEOUT 60)

# The window on SDL's Wayland driver, in weston nested in Xvfb, at output
# scales 1 and 2, one at a time (each shoots a large root window). Exits 77
# when weston is missing or cannot start. Not in the sanitizer build: there
# they outlast their time beside the rest of the suite, and LeakSanitizer
# cannot name what the compositor's client libraries, which SDL loads and
# unloads itself, keep; the X11 window tests run the program's own code
# under the sanitizers.
if(NOT CMAKE_CXX_FLAGS MATCHES "sanitize=address")
  foreach(scale 1 2)
    foreach(program demo_a demo_b demo_record window_picture_probe)
      add_test(NAME wayland_${program}_scale${scale}
        COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wayland_test.sh ${scale} $<TARGET_FILE:${program}>)
      set_tests_properties(wayland_${program}_scale${scale} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180 RUN_SERIAL TRUE)
    endforeach()
  endforeach()
  add_test(NAME wayland_display_lost COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wayland_test.sh 1 $<TARGET_FILE:demo_a> lost)
  set_tests_properties(wayland_display_lost PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60 RUN_SERIAL TRUE)
endif()
# demo_record --window keeps what was played when its X server goes.
add_test(NAME demo_record_display_lost
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/record_display_lost_test.sh $<TARGET_FILE:demo_record>)
set_tests_properties(demo_record_display_lost PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)

# The window's keyboard over the common layouts' xkbcommon keymaps.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(XKBCOMMON IMPORTED_TARGET xkbcommon)
endif()
if(XKBCOMMON_FOUND)
  add_executable(key_layouts_tests ${CMAKE_CURRENT_LIST_DIR}/key_layouts_test.cpp)
  target_link_libraries(key_layouts_tests PRIVATE platform_sdl2 PkgConfig::XKBCOMMON GTest::gtest_main)
  gtest_discover_tests(key_layouts_tests)
endif()

# On a 320 x 200 X screen the window lies within it.
add_test(NAME window_small_screen
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/small_screen_test.sh $<TARGET_FILE:demo_a>)
set_tests_properties(window_small_screen PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 60)
