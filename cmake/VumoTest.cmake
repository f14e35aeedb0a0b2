# vumo_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [LOCK <resource>])
# LOCK: the tests of the program never run beside another test holding the
# same resource (ctest's RESOURCE_LOCK), e.g. one build folder they write to.
# GUI tests run offscreen, on a screen large enough for every window (the
# platform's own is 800x800, on which the wide windows would scroll);
# discovery happens at test time so a missing display never breaks the build.
# One variable a property: the discovery splits a value at its semicolons.
function(vumo_add_test name)
  cmake_parse_arguments(ARG "GUI" "LOCK" "SOURCES;LIBS" ${ARGN})
  set(lock)
  if(ARG_LOCK)
    set(lock RESOURCE_LOCK ${ARG_LOCK})
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  if(NOT ARG_GUI)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE
    VUMO_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    VUMO_FIXTURES_DIR="${CMAKE_SOURCE_DIR}/tests/fixtures")
  if(VUMO_CI_BUILD)
    # On the precompiled headers of cmake/VumoHeaders.cmake.
    set(headers vumo_test_headers)
    if(vumo_gui_test_main IN_LIST ARG_LIBS)
      set(headers vumo_window_test_headers)
    endif()
    target_precompile_headers(${name} REUSE_FROM ${headers})
    target_compile_options(${name} PRIVATE -fPIC)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ${lock}
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/fixtures/offscreen-screen.json"
      ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8")
endfunction()
