# vumo_add_test(<name> SOURCES <files...> LIBS <targets...> [GUI] [SERIAL] [LOCK <resource>])
# SERIAL: the tests run alone, none beside them (they time a real window manager).
# LOCK: the tests of the program never run beside another test holding the
# same resource (ctest's RESOURCE_LOCK), e.g. one build folder they write to.
# GUI tests run offscreen, on a screen large enough for every window (the
# platform's own is 800x800, on which the wide windows would scroll);
# discovery happens at test time so a missing display never breaks the build.
# One variable a property: the discovery splits a value at its semicolons.
function(vumo_add_test name)
  cmake_parse_arguments(ARG "GUI;SERIAL" "LOCK" "SOURCES;LIBS" ${ARGN})
  set(lock)
  if(ARG_SERIAL)
    list(APPEND lock RUN_SERIAL TRUE)
  endif()
  if(ARG_LOCK)
    list(APPEND lock RESOURCE_LOCK ${ARG_LOCK})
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
      FIXTURES_REQUIRED vumo_census
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/fixtures/offscreen-screen.json"
      ENVIRONMENT_MODIFICATION "LC_ALL=set:C.UTF-8")
endfunction()

# The statements the tests prepare are written below the build folder (the
# census spool, tests/database/CensusTest.cpp), a folder for each ctest run
# (tests/database/CensusSpool.h): emptied before the tests of a run, read by
# the census after all of them. The census is one test.
set(VUMO_CENSUS_SPOOL_DIR ${CMAKE_BINARY_DIR}/census-spool)
add_test(NAME CensusSpoolReset COMMAND sh ${CMAKE_SOURCE_DIR}/tests/database/census-spool-reset.sh
  ${VUMO_CENSUS_SPOOL_DIR})
set_tests_properties(CensusSpoolReset PROPERTIES FIXTURES_SETUP vumo_census)
function(vumo_add_census_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(${name} PRIVATE VUMO_CENSUS_SPOOL_DIR="${VUMO_CENSUS_SPOOL_DIR}")
  add_test(NAME Census COMMAND ${name})
  set_tests_properties(Census PROPERTIES FIXTURES_CLEANUP vumo_census
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen:configfile=${CMAKE_SOURCE_DIR}/tests/fixtures/offscreen-screen.json")
endfunction()
