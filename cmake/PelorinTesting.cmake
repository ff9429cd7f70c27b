# Helpers shared by every module's tests.
include(GoogleTest)

# Every test links the shared test support (platform/testing) except those of
# the Qt-free layers, which say NO_QT.

# pelorin_gtest(name sources... LIBS libs... [NO_QT]): a GoogleTest binary
# whose cases are registered with ctest one by one.
function(pelorin_gtest name)
  cmake_parse_arguments(ARG "NO_QT" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  if(NOT ARG_NO_QT)
    target_link_libraries(${name} PRIVATE pelorin_test_support)
    # Compiled into the program itself: a static library's unreferenced
    # object would be dropped with its registration.
    target_sources(${name} PRIVATE ${CMAKE_SOURCE_DIR}/platform/testing/gtest_application_end.cpp)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    # One value per property: the discovery script splits list values apart.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
               ENVIRONMENT_MODIFICATION "PELORIN_SOURCE_DIR=set:${CMAKE_SOURCE_DIR}")
endfunction()

# pelorin_qtest(name sources... LIBS libs...): a Qt Test binary run offscreen.
function(pelorin_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} pelorin_test_support Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELORIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()


# pelorin_fuzz(name SOURCES sources... LIBS libs...): a libFuzzer target,
# made only in the fuzz build (PELORIN_FUZZ); scripts/run-fuzzers runs every
# target named fuzz_* for a few seconds.
function(pelorin_fuzz name)
  if(NOT PELORIN_FUZZ)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# pelorin_add_tests(PREFIX prefix DIR dir [LIBS libs...] [EXCLUDE regex] [NO_QT]):
# every dir/*_test.cpp is a GoogleTest binary and every dir/*_qtest.cpp a
# Qt Test binary named <prefix><file name>, linked with the libraries.
function(pelorin_add_tests)
  cmake_parse_arguments(ARG "NO_QT" "PREFIX;DIR;EXCLUDE" "LIBS" ${ARGN})
  set(no_qt)
  if(ARG_NO_QT)
    set(no_qt NO_QT)
  endif()
  file(GLOB gtests CONFIGURE_DEPENDS ${ARG_DIR}/*_test.cpp)
  file(GLOB qtests CONFIGURE_DEPENDS ${ARG_DIR}/*_qtest.cpp)
  if(ARG_EXCLUDE)
    list(FILTER gtests EXCLUDE REGEX "${ARG_EXCLUDE}")
    list(FILTER qtests EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  foreach(t ${gtests})
    get_filename_component(name ${t} NAME_WE)
    pelorin_gtest(${ARG_PREFIX}${name} SOURCES ${t} LIBS ${ARG_LIBS} ${no_qt})
  endforeach()
  foreach(t ${qtests})
    get_filename_component(name ${t} NAME_WE)
    pelorin_qtest(${ARG_PREFIX}${name} SOURCES ${t} LIBS ${ARG_LIBS})
  endforeach()
endfunction()
