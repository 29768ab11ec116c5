# tarvo_test(name SOURCES ... LIBS ... [DISPLAY]): a GoogleTest executable whose cases ctest lists one by one.
# DISPLAY marks tests that need an X display (label "display"); they fail under CI=true when none is found.
function(tarvo_test name)
  cmake_parse_arguments(ARG "DISPLAY" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE tarvo_options tarvo_test_support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(labels unit)
  set(extra_env)
  if(ARG_DISPLAY)
    set(labels display)
    # The GL driver is loaded and unloaded at run time, so the leak checker cannot name (or
    # suppress) what the driver keeps; leaks of our own are checked by the unit tests.
    set(extra_env ENVIRONMENT "ASAN_OPTIONS=detect_leaks=0:abort_on_error=1")
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS "${labels}"
      ENVIRONMENT "TARVO_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
      ENVIRONMENT "TARVO_GAME_DIR=${TARVO_GAME_DIR}"
      ${extra_env})
endfunction()
