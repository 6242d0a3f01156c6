# A program's command line as an operator meets it, run as a process with no display: --help and
# --version answered before Qt starts, one line saying there is no display, Qt's offscreen
# platform still taken (-platform or QT_QPA_PLATFORM), and an argument neither Qt's nor the
# program's refused after Qt has taken its own.
# Run as: cmake -DPROGRAM=<executable> -DVERSION=<project version> -P check_command_line.cmake
get_filename_component(name ${PROGRAM} NAME)
set(failures "")

# check(<what> <exit status> <stdout regex> <stderr regex> [ENV VAR=value...] [ARGS argument...])
function(check what status out_regex err_regex)
  cmake_parse_arguments(PARSE_ARGV 4 given "" "" "ENV;ARGS")
  set(environment --unset=DISPLAY --unset=WAYLAND_DISPLAY --unset=QT_QPA_PLATFORM ${given_ENV})
  execute_process(COMMAND ${CMAKE_COMMAND} -E env ${environment} ${PROGRAM} ${given_ARGS}
                  RESULT_VARIABLE got_status OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 30)
  set(wrong "")
  if(NOT got_status STREQUAL status)
    string(APPEND wrong " exit status ${got_status}, not ${status};")
  endif()
  if(NOT out MATCHES "${out_regex}")
    string(APPEND wrong " standard output not /${out_regex}/;")
  endif()
  if(NOT err MATCHES "${err_regex}")
    string(APPEND wrong " standard error not /${err_regex}/;")
  endif()
  if(wrong)
    set(failures "${failures}${what}:${wrong}\n  stdout: ${out}\n  stderr: ${err}\n" PARENT_SCOPE)
  endif()
endfunction()

string(REPLACE "." "\\." version ${VERSION})
check("--help" 0 "^usage: ${name} \\[--slot N=BINDING\\].*sim:untimed.*plugin:interface.*replay:.*slots\\.conf" "^$"
      ARGS --help)
check("--version" 0 "^${name} \\(Ostrel Console\\) ${version}\n$" "^$" ARGS --version)
check("no display" 1 "^$" "^${name}: no display[^\n]*--vnc[^\n]*QT_QPA_PLATFORM=offscreen[^\n]*\n$")
check("-platform offscreen and an unknown argument" 2 "^$" "(^|\n)${name}: unknown argument --verbose\nusage: ${name}"
      ARGS -platform offscreen --slot 0=sim:untimed --verbose)
check("QT_QPA_PLATFORM=offscreen" 0 "^shown\n" "" ENV QT_QPA_PLATFORM=offscreen OSTREL_QUIT_WHEN_SHOWN=1
      ARGS --slot 0=sim:untimed)

if(failures)
  message(FATAL_ERROR "${name}:\n${failures}")
endif()
