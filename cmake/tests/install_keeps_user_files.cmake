# Installs the run-time files twice into a fresh home whose app folder already
# holds the user's data files and whose registry holds a user setting; the
# programs arrive, the add-in is registered, and the user's files and setting
# keep their bytes.  Run with -DBUILD_DIR=... -DWORK_DIR=...
file(REMOVE_RECURSE "${WORK_DIR}")
set(home "${WORK_DIR}/home")
set(app "${home}/app")
file(MAKE_DIRECTORY "${app}" "${home}/registry")
set(user_files email.dat black.dat filter.dat online.dat warn.dat folder.lst update.dat)
foreach(name ${user_files})
  file(WRITE "${app}/${name}" "the user's ${name}\n")
endforeach()
file(WRITE "${home}/registry/HKCU.reg"
  "; Pelorin registry hive HKCU\n[Software\\Pelorin20\\Outlook]\n\"Option_Filter_Use\"=dword:00000000\n")

foreach(round 1 2)
  execute_process(
    COMMAND ${CMAKE_COMMAND} --install "${BUILD_DIR}" --component runtime --prefix "${app}"
    RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "install round ${round} failed")
  endif()
endforeach()

foreach(name pelorin-mailclient libPelorinOutlook.so libPelorinCommon.so libPelorinMapi.so)
  if(NOT EXISTS "${app}/${name}")
    message(FATAL_ERROR "${name} was not installed")
  endif()
endforeach()
foreach(name ${user_files})
  file(READ "${app}/${name}" bytes)
  if(NOT bytes STREQUAL "the user's ${name}\n")
    message(FATAL_ERROR "${name} was replaced by the install")
  endif()
endforeach()
file(READ "${home}/registry/HKCU.reg" hive)
if(NOT hive MATCHES "\"Option_Filter_Use\"=dword:00000000")
  message(FATAL_ERROR "the user's setting was changed by the install")
endif()
if(NOT hive MATCHES "Addins\\\\PelorinOutlook.PelorinMain\\]\n\"LibraryPath\"=\"libPelorinOutlook.so\"")
  message(FATAL_ERROR "the add-in was not registered:\n${hive}")
endif()
file(REMOVE_RECURSE "${WORK_DIR}")
