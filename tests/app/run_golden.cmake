# Runs plexo once and compares what it printed with the golden files.
#   -DSCRIPT=NAME.plx: `plexo run` with NAME.args (options, optional); stdout
#     must equal NAME.expected, the exit status NAME.status (default 0), and
#     stderr NAME.stderr when that file exists.
#   -DDESCRIBE=CLASS -DEXPECTED=FILE: `plexo describe CLASS` must print FILE;
#     with -DPICTURES=DIR every picture it paints must equal DIR's copy.
# The run's folder is WORK, holding a copy of PATCHES as patches/. A
# difference prints as a unified diff, with the script line that printed
# the first differing line.
# PLEXO_UPDATE_GOLDEN=1 rewrites the golden files instead of comparing.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PATCHES} DESTINATION ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/memcheck.cmake)

set(update "$ENV{PLEXO_UPDATE_GOLDEN}")
if(DEFINED VALGRIND)
  set(update "")  # a run under memcheck only checks
endif()
if(DEFINED SCRIPT)
  get_filename_component(dir ${SCRIPT} DIRECTORY)
  get_filename_component(name ${SCRIPT} NAME_WE)
  set(base ${dir}/${name})
  set(EXPECTED ${base}.expected)
  set(args "")
  if(EXISTS ${base}.args)
    file(READ ${base}.args args)
    string(STRIP "${args}" args)
    separate_arguments(args UNIX_COMMAND "${args}")
  endif()
  set(command run ${args} --modules ${MODULES} ${SCRIPT})
elseif(DEFINED PICTURES)
  set(command describe --pictures ${WORK} --modules ${MODULES} ${DESCRIBE})
else()
  set(command describe --modules ${MODULES} ${DESCRIBE})
endif()

execute_process(COMMAND ${EMULATOR} ${PLEXO} ${command}
  WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
memcheck_verdict("${status}")
string(REPLACE "\r\n" "\n" out "${out}")
string(REPLACE "\r\n" "\n" err "${err}")
# Messages name the script by its path; golden files hold its name alone.
if(DEFINED SCRIPT)
  string(REPLACE "${SCRIPT}" "${name}.plx" err "${err}")
endif()

set(expected_status 0)
if(DEFINED SCRIPT AND EXISTS ${base}.status)
  file(READ ${base}.status expected_status)
  string(STRIP "${expected_status}" expected_status)
endif()

file(GLOB painted RELATIVE ${WORK} ${WORK}/*.png)
if(update)
  file(WRITE ${EXPECTED} "${out}")
  foreach(picture ${painted})
    file(COPY_FILE ${WORK}/${picture} ${PICTURES}/${picture})
  endforeach()
  if(DEFINED SCRIPT AND (EXISTS ${base}.stderr OR NOT status EQUAL 0))
    file(WRITE ${base}.stderr "${err}")
  endif()
  if(DEFINED SCRIPT AND NOT status EQUAL 0)
    file(WRITE ${base}.status "${status}\n")
  endif()
  message(STATUS "rewrote ${EXPECTED} (exit status ${status})")
  return()
endif()

# What differs is printed as it is (message(FATAL_ERROR) would double-space
# it): a unified diff of each golden file and the output, and the script
# line behind the first difference.
find_program(DIFF_PROGRAM diff)

# A unified diff of WANT (the golden file) and GOT (the output), in `result`.
function(unified_diff golden want got result)
  file(WRITE ${WORK}/expected.txt "${want}")
  file(WRITE ${WORK}/actual.txt "${got}")
  if(DIFF_PROGRAM)
    execute_process(COMMAND ${DIFF_PROGRAM} -u --label "${golden}" --label "actual"
                            ${WORK}/expected.txt ${WORK}/actual.txt
                    OUTPUT_VARIABLE d)
  else()
    set(d "--- ${golden}\n${want}+++ actual\n${got}")
  endif()
  set(${result} "${d}" PARENT_SCOPE)
endfunction()

# The line of the script that printed line LINE (from 1) of its transcript,
# from a second run with --echo, whose "# N: TEXT" lines come before what
# line N causes. Empty when the run printed fewer lines.
function(script_line_of line result)
  execute_process(COMMAND ${EMULATOR} ${PLEXO} run --echo ${args} --modules ${MODULES} ${SCRIPT}
    WORKING_DIRECTORY ${WORK}/echo
    OUTPUT_VARIABLE echoed ERROR_QUIET)
  string(REPLACE "\r\n" "\n" echoed "${echoed}")
  set(last "")
  set(seen 0)
  while(NOT echoed STREQUAL "")
    string(FIND "${echoed}" "\n" end)
    if(end EQUAL -1)
      string(LENGTH "${echoed}" end)
    endif()
    string(SUBSTRING "${echoed}" 0 ${end} text)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${echoed}" ${end} -1 echoed)
    if(text MATCHES "^# [0-9]+: ")
      set(last "${text}")
    else()
      math(EXPR seen "${seen} + 1")
      if(seen EQUAL line)
        set(${result} "${last}" PARENT_SCOPE)
        return()
      endif()
    endif()
  endwhile()
  set(${result} "" PARENT_SCOPE)
endfunction()

# Which script line is to blame for the first hunk of DIFF, in `result`.
function(first_difference diff result)
  if(NOT diff MATCHES "@@ -[0-9]+(,[0-9]+)? \\+([0-9]+)(,[0-9]+)? @@\n")
    set(${result} "" PARENT_SCOPE)
    return()
  endif()
  set(line ${CMAKE_MATCH_2})
  string(FIND "${diff}" "${CMAKE_MATCH_0}" at)
  string(LENGTH "${CMAKE_MATCH_0}" skip)
  math(EXPR at "${at} + ${skip}")
  string(SUBSTRING "${diff}" ${at} -1 hunk)
  # the hunk's numbering counts from the line before an empty side
  if(line EQUAL 0)
    set(line 1)
  endif()
  while(hunk MATCHES "^ [^\n]*\n")
    string(LENGTH "${CMAKE_MATCH_0}" skip)
    string(SUBSTRING "${hunk}" ${skip} -1 hunk)
    math(EXPR line "${line} + 1")
  endwhile()
  if(NOT DEFINED SCRIPT)
    set(${result} "first difference at line ${line}" PARENT_SCOPE)
    return()
  endif()
  file(MAKE_DIRECTORY ${WORK}/echo)
  file(COPY ${PATCHES} DESTINATION ${WORK}/echo)
  script_line_of(${line} blame)
  # a replaced or added line is the output of a script line; a line only
  # taken away is missing from between two of them
  if(hunk MATCHES "^(-[^\n]*\n)*\\+")
    set(what "line ${line} of the output differs")
  else()
    set(what "line ${line} of the output is missing")
  endif()
  if(blame MATCHES "^# ([0-9]+): (.*)$")
    set(where "${name}.plx:${CMAKE_MATCH_1}: ${CMAKE_MATCH_2}")
    if(what MATCHES "differs")
      set(${result} "${what}; it was printed by\n  ${where}" PARENT_SCOPE)
    else()
      set(${result} "${what}; the output goes on with what is printed by\n  ${where}" PARENT_SCOPE)
    endif()
  else()
    math(EXPR printed "${line} - 1")
    set(${result} "${what}; the output ends after line ${printed}" PARENT_SCOPE)
  endif()
endfunction()

set(failed "")
if(NOT EXISTS ${EXPECTED})
  set(failed "${failed}no golden file ${EXPECTED}\n")
else()
  file(READ ${EXPECTED} want)
  string(REPLACE "\r\n" "\n" want "${want}")
  if(NOT out STREQUAL want)
    unified_diff(${EXPECTED} "${want}" "${out}" d)
    first_difference("${d}" where)
    set(failed "${failed}standard output differs from the golden file: ${where}\n${d}")
  endif()
endif()
if(NOT status STREQUAL expected_status)
  set(failed "${failed}exit status ${status}, expected ${expected_status}; stderr:\n${err}")
endif()
if(DEFINED SCRIPT AND EXISTS ${base}.stderr)
  file(READ ${base}.stderr want_err)
  if(NOT err STREQUAL want_err)
    unified_diff(${base}.stderr "${want_err}" "${err}" d)
    set(failed "${failed}standard error differs from the golden file:\n${d}")
  endif()
endif()
foreach(picture ${painted})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${picture} ${PICTURES}/${picture}
    RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
  if(differs)
    set(failed "${failed}${PICTURES}/${picture} is not what the example paints now: see ${WORK}/${picture}\n")
  endif()
endforeach()
if(failed)
  message(NOTICE "${failed}")
  message(FATAL_ERROR "the output differs from the golden files; the diff is above")
endif()
