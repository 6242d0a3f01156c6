# Our own code builds with every warning an error; third-party headers come in as SYSTEM.
function(ostrel_strict target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wconversion -Wsign-conversion -Wshadow -Werror)
endfunction()

# A target's own folder, found under the name it has in the tree ("canopen/Engine.h"), and no
# other: its include directory holds only a symbolic link to that folder. A library exposes it to
# what links it; so an include of a module a target does not link, a layer it must not use, does
# not compile.
function(ostrel_exposes target folder)
  set(root ${PROJECT_BINARY_DIR}/exposed/${target})
  cmake_path(GET folder PARENT_PATH parent)
  file(MAKE_DIRECTORY ${root}/${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${folder} SYMBOLIC)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "EXECUTABLE")
    target_include_directories(${target} PRIVATE ${root})
  else()
    target_include_directories(${target} PUBLIC $<BUILD_INTERFACE:${root}>)
  endif()
endfunction()

function(ostrel_gtest name labels)
  add_executable(${name} ${ARGN})
  ostrel_strict(${name})
  # A test that hangs fails by its own name after a minute instead of holding the whole run.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 60)
  # Labelled after discovery: gtest_discover_tests would split "can;threaded" into two arguments.
  set(label_file ${CMAKE_CURRENT_BINARY_DIR}/${name}_labels.cmake)
  file(WRITE ${label_file} "if(${name}_TESTS)\n  set_tests_properties(\${${name}_TESTS} PROPERTIES LABELS \"${labels}\")\nendif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${label_file})
endfunction()

# GoogleTest binaries per module: <module>_tests from <module>/tests/*.cpp, and
# <module>_threaded_tests from <module>/tests/threaded/*.cpp (labelled "threaded": CI also runs
# those under ThreadSanitizer). Remaining arguments are the libraries to link.
function(ostrel_module_tests module)
  if(NOT OSTREL_TESTS)
    return()
  endif()
  file(GLOB plain CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*.cpp)
  file(GLOB threaded CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/threaded/*.cpp)
  if(plain)
    ostrel_gtest(${module}_tests "${module}" ${plain})
    target_link_libraries(${module}_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  if(threaded)
    ostrel_gtest(${module}_threaded_tests "${module};threaded" ${threaded})
    target_link_libraries(${module}_threaded_tests PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
endfunction()
