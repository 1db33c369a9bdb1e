# Asking for help is no mistake: `plexo ARGS` must print the usage on
# standard output and end with status 0.
#   -DPLEXO=... -DEMULATOR=... "-DARGS=help" (a list)
execute_process(COMMAND ${EMULATOR} ${PLEXO} ${ARGS}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "plexo ${ARGS} ended with status ${status}:\n${err}")
endif()
if(NOT out MATCHES "usage: plexo run [^\n]*\n *plexo describe ")
  message(FATAL_ERROR "plexo ${ARGS} printed no usage on standard output:\n${out}")
endif()
