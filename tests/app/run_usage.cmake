# Asking for help is no mistake: `plexo ARGS` must print the help on
# standard output and end with status 0.
#   -DPLEXO=... -DEMULATOR=... "-DARGS=help" (a list)
#   -DCOMMAND=run: the help of one command, which must begin with its usage
#     and explain, on a line of its own, every option that usage names;
#   without it the program's help, with every command's usage and the
#   ways of asking for one command's help (help COMMAND, --help, -h).
# Either points at docs/plexo.md.
execute_process(COMMAND ${EMULATOR} ${PLEXO} ${ARGS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(REPLACE "\r\n" "\n" out "${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "plexo ${ARGS} ended with status ${status}:\n${err}")
endif()
if(NOT out MATCHES "docs/plexo\\.md")
  message(FATAL_ERROR "plexo ${ARGS} does not point at docs/plexo.md:\n${out}")
endif()
if(NOT DEFINED COMMAND)
  if(NOT out MATCHES "usage: plexo run [^\n]*\n *plexo describe [^\n]*\n *plexo serve [^\n]*\n *plexo --version\n")
    message(FATAL_ERROR "plexo ${ARGS} printed no usage on standard output:\n${out}")
  endif()
  foreach(way "plexo help COMMAND" "--help" "-h")
    string(FIND "${out}" "${way}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "plexo ${ARGS} does not say that ${way} gives a command's help:\n${out}")
    endif()
  endforeach()
  return()
endif()
if(NOT out MATCHES "^usage: plexo ${COMMAND} ([^\n]*)\n")
  message(FATAL_ERROR "plexo ${ARGS} does not begin with the usage of ${COMMAND}:\n${out}")
endif()
string(REGEX MATCHALL "--[a-z]+" options "${CMAKE_MATCH_1}")
list(APPEND options "--help")
foreach(option IN LISTS options)
  if(NOT out MATCHES "\n  (-[a-z], )?${option}[ \n]")
    message(FATAL_ERROR "plexo ${ARGS} does not explain ${option}:\n${out}")
  endif()
endforeach()
