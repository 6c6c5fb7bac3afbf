# Tests of the browser build, included by tests/CMakeLists.txt: the web
# backend's pure parts natively, then the built pages in Chromium.
add_executable(web_backend_tests
  ${CMAKE_CURRENT_LIST_DIR}/tests/web_backend_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tests/web_run_test.cpp
  ${PROJECT_SOURCE_DIR}/platform/web/web_key_map.cpp
  ${PROJECT_SOURCE_DIR}/platform/web/web_run.cpp)
target_link_libraries(web_backend_tests PRIVATE display platform_sdl2 record_options GTest::gtest_main)
gtest_discover_tests(web_backend_tests)

# Builds the pages into the build tree and runs them in Chromium; exits 77
# when Emscripten, Chromium or playwright-core is missing.
add_test(NAME web_browser_test
  COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/tests/browser_test.sh $<TARGET_FILE:demo_record> ${CMAKE_BINARY_DIR}/web)
set_tests_properties(web_browser_test PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
