# One operator program in <dir>/: its dialog (<dir>_dialog, from every source but the
# application's, for tests to drive headless) and the executable <dir> with its application
# object, on the Qt realisation and the master library.
function(ostrel_program dir)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
  file(GLOB app_sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*App.cpp)
  list(REMOVE_ITEM sources ${app_sources})
  add_library(${dir}_dialog STATIC ${sources})
  ostrel_strict(${dir}_dialog)
  ostrel_exposes(${dir}_dialog ${dir})
  target_link_libraries(${dir}_dialog PUBLIC console)

  if(OSTREL_QT)
    add_executable(${dir} ${app_sources})
    ostrel_strict(${dir})
    # The library last: the console and the dialog call it.
    target_link_libraries(${dir} PRIVATE ${dir}_dialog console program_main ostrel)
    set_target_properties(${dir} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
    if(OSTREL_TESTS)
      # Its command line, run as a process without a display (console/qt/tests).
      add_test(NAME ${dir}.command_line
               COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${dir}> -DVERSION=${PROJECT_VERSION}
                       -P ${PROJECT_SOURCE_DIR}/console/qt/tests/check_command_line.cmake)
      set_tests_properties(${dir}.command_line PROPERTIES LABELS "${dir};commandline" TIMEOUT 60)
    endif()
  endif()
endfunction()

# A program's tests: <dir>/tests/*.cpp against the recording library (console_testing), and
# <dir>/tests/threaded/*.cpp too, with threads of their own (labelled "threaded" for TSan);
# <dir>/tests/network/*.cpp against the real one on the simulated network in virtual time; and
# <dir>/tests/twoprocess/*.cpp against the real one with ostrel-sim in another process on a
# virtualcan bus. Remaining arguments: other programs' dialogs the real-library tests drive too.
function(ostrel_program_tests dir)
  if(NOT OSTREL_TESTS)
    return()
  endif()
  file(GLOB plain CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/tests/*.cpp)
  if(plain)
    ostrel_gtest(${dir}_tests "${dir}" ${plain})
    target_link_libraries(${dir}_tests PRIVATE ${dir}_dialog console_testing GTest::gtest GTest::gtest_main)
  endif()
  file(GLOB threaded CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/tests/threaded/*.cpp)
  if(threaded)
    ostrel_gtest(${dir}_threaded_tests "${dir};threaded" ${threaded})
    target_link_libraries(${dir}_threaded_tests PRIVATE ${dir}_dialog console_testing GTest::gtest GTest::gtest_main)
  endif()
  file(GLOB network CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/tests/network/*.cpp)
  if(network)
    ostrel_gtest(${dir}_network_tests "${dir};network" ${network})
    target_link_libraries(${dir}_network_tests PRIVATE ${dir}_dialog ${ARGN} console afx_testing ostrel_core GTest::gtest
                                                       GTest::gtest_main)
  endif()
  file(GLOB twoprocess CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/tests/twoprocess/*.cpp)
  if(twoprocess AND TARGET twoprocess_testing)
    ostrel_gtest(${dir}_twoprocess_tests "${dir};twoprocess" ${twoprocess})
    target_link_libraries(${dir}_twoprocess_tests PRIVATE ${dir}_dialog ${ARGN} console afx_testing ostrel_core
                                                          twoprocess_testing GTest::gtest GTest::gtest_main)
  endif()
endfunction()
