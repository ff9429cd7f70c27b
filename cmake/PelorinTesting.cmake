# Helpers shared by every module's tests.
include(GoogleTest)

# pelorin_gtest(name sources... LIBS libs...): a GoogleTest binary whose
# cases are registered with ctest one by one.
function(pelorin_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${ARG_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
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
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} Qt6::Test)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;PELORIN_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
endfunction()

