# Runs plexo once and compares what it printed with the golden files.
#   -DSCRIPT=NAME.plx: `plexo run` with NAME.args (options, optional); stdout
#     must equal NAME.expected, the exit status NAME.status (default 0), and
#     stderr NAME.stderr when that file exists.
#   -DDESCRIBE=CLASS -DEXPECTED=FILE: `plexo describe CLASS` must print FILE;
#     with -DPICTURES=DIR every picture it paints must equal DIR's copy.
# The run's folder is WORK, holding a copy of PATCHES as patches/.
# PLEXO_UPDATE_GOLDEN=1 rewrites the golden files instead of comparing.

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${PATCHES} DESTINATION ${WORK})

set(update "$ENV{PLEXO_UPDATE_GOLDEN}")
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

set(failed "")
if(NOT EXISTS ${EXPECTED})
  set(failed "${failed}\nno golden file ${EXPECTED}")
else()
  file(READ ${EXPECTED} want)
  string(REPLACE "\r\n" "\n" want "${want}")
  if(NOT out STREQUAL want)
    file(WRITE ${WORK}/actual.out "${out}")
    set(failed "${failed}\nstandard output differs from ${EXPECTED}; got ${WORK}/actual.out:\n${out}")
  endif()
endif()
if(NOT status STREQUAL expected_status)
  set(failed "${failed}\nexit status ${status}, expected ${expected_status}; stderr:\n${err}")
endif()
if(DEFINED SCRIPT AND EXISTS ${base}.stderr)
  file(READ ${base}.stderr want_err)
  if(NOT err STREQUAL want_err)
    set(failed "${failed}\nstandard error differs from ${base}.stderr:\n${err}")
  endif()
endif()
foreach(picture ${painted})
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${picture} ${PICTURES}/${picture}
    RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
  if(differs)
    set(failed "${failed}\n${PICTURES}/${picture} is not what the example paints now: see ${WORK}/${picture}")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
