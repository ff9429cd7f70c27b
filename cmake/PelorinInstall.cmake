# Install rules: "the program's folder" is $PELORIN_HOME/app. Installing puts
# the deliverables, the mail-client stand-in and its tools there, side by
# side (each finds the others through RPATH $ORIGIN), then registers the
# add-in for the mail client in that home's registry. Nothing here installs
# or replaces a data file (lists, rules, warn.dat, folder.lst) or any other
# registry value: installing again replaces programs and libraries only.
if(NOT CMAKE_INSTALL_PREFIX_INITIALIZED_TO_DEFAULT)
  # Given on the command line (cmake --install --prefix) or by the preset.
elseif(DEFINED ENV{PELORIN_HOME})
  set(CMAKE_INSTALL_PREFIX "$ENV{PELORIN_HOME}/app" CACHE PATH "" FORCE)
else()
  set(CMAKE_INSTALL_PREFIX "$ENV{HOME}/.local/share/pelorin/app" CACHE PATH "" FORCE)
endif()

set(pelorin_runtime_targets)
foreach(target
    pelorin-mailclient pelorin-profile pelorin-regsvr
    mailclient_model mailclient_store platform_core platform_vb platform_gui
    PelorinMapi pelorin-wab PelorinLibrary PelorinControl PelorinCommon PelorinOutlook
    PLOUpdateManager PelorinUpdater)
  if(TARGET ${target})
    list(APPEND pelorin_runtime_targets ${target})
  endif()
endforeach()

install(TARGETS ${pelorin_runtime_targets}
  RUNTIME DESTINATION . COMPONENT runtime
  LIBRARY DESTINATION . COMPONENT runtime)

# The add-in's own registration (DllRegisterServer) in the registry of the
# home that holds this app folder.
install(CODE [[
  cmake_path(GET CMAKE_INSTALL_PREFIX PARENT_PATH pelorin_home)
  set(ENV{PELORIN_HOME} "${pelorin_home}")
  execute_process(
    COMMAND "${CMAKE_INSTALL_PREFIX}/pelorin-regsvr" "${CMAKE_INSTALL_PREFIX}/libPelorinOutlook.so"
    RESULT_VARIABLE pelorin_regsvr_result)
  if(NOT pelorin_regsvr_result EQUAL 0)
    message(FATAL_ERROR "registering the add-in failed")
  endif()
  message(STATUS "Registered the add-in in ${pelorin_home}/registry")
]] COMPONENT runtime)

# What ./run builds: the installed programs and libraries, nothing else.
add_custom_target(pelorin-runtime)
add_dependencies(pelorin-runtime ${pelorin_runtime_targets})

if(BUILD_TESTING)
  add_test(NAME install_keeps_user_files
    COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_BINARY_DIR}
            -DWORK_DIR=${CMAKE_BINARY_DIR}/install-test
            -P ${CMAKE_SOURCE_DIR}/cmake/tests/install_keeps_user_files.cmake)
endif()
