# Runs one demo script of examples/ and fails unless it ends with status 0.
# With -DREADME=FILE the script and its transcript must also equal the
# blocks that FILE shows after "`examples/NAME.plx`:" and after the line of
# its run ("`... run examples/NAME.plx` prints ..."), so that the first
# steps a reader follows stay true.
#   -DPLEXO=... -DEMULATOR=... -DMODULES=... -DSCRIPT=... -DWORK=... [-DPICTURE=...]

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
include(${CMAKE_CURRENT_LIST_DIR}/memcheck.cmake)
execute_process(COMMAND ${EMULATOR} ${PLEXO} run --modules ${MODULES} ${SCRIPT}
  WORKING_DIRECTORY ${WORK}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
memcheck_verdict("${status}")
string(REPLACE "\r\n" "\n" out "${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${SCRIPT} ended with status ${status}:\n${err}")
endif()
# -DPICTURE=FILE: the picture the script paints under FILE's name, at
# twice the box's size as `make demo` and `make docs` paint it, must be FILE
# (the README's picture).
if(DEFINED PICTURE)
  get_filename_component(picture_name ${PICTURE} NAME)
  file(MAKE_DIRECTORY ${WORK}/scaled)
  execute_process(COMMAND ${EMULATOR} ${PLEXO} run --scale 2 --modules ${MODULES} ${SCRIPT}
    WORKING_DIRECTORY ${WORK}/scaled OUTPUT_QUIET ERROR_VARIABLE err RESULT_VARIABLE status)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/scaled/${picture_name} ${PICTURE}
    RESULT_VARIABLE differs OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0 OR differs)
    message(FATAL_ERROR "${PICTURE} is not what ${SCRIPT} paints now (make docs writes it anew): "
                        "see ${WORK}/scaled/${picture_name}\n${err}")
  endif()
endif()
if(NOT DEFINED README)
  return()
endif()

# The first code block after MARKER in the README, in `result`.
function(block_after marker result)
  string(FIND "${readme_text}" "${marker}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${README} has no ${marker}")
  endif()
  string(SUBSTRING "${readme_text}" ${at} -1 text)
  string(FIND "${text}" "```\n" open)
  math(EXPR open "${open} + 4")
  string(SUBSTRING "${text}" ${open} -1 text)
  string(FIND "${text}" "```" close)
  string(SUBSTRING "${text}" 0 ${close} text)
  set(${result} "${text}" PARENT_SCOPE)
endfunction()

get_filename_component(name ${SCRIPT} NAME)
file(READ ${README} readme_text)
string(REPLACE "\r\n" "\n" readme_text "${readme_text}")
file(READ ${SCRIPT} script_text)
string(REPLACE "\r\n" "\n" script_text "${script_text}")
block_after("`examples/${name}`:" shown_script)
block_after("run examples/${name}`" shown_out)
if(NOT script_text STREQUAL shown_script)
  message(FATAL_ERROR "${README} shows examples/${name} as:\n${shown_script}\nbut it holds:\n${script_text}")
endif()
if(NOT out STREQUAL shown_out)
  message(FATAL_ERROR "${README} shows for examples/${name}:\n${shown_out}\nbut the run prints:\n${out}")
endif()
