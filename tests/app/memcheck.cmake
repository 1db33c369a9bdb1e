# Runs of plexo under valgrind's memcheck, for run_golden.cmake and
# run_example.cmake: with -DVALGRIND=PROGRAM the run goes through it, and a
# memory error or a definite or indirect loss ends it with status 99 (which
# no golden file expects) and prints valgrind's report. Possible losses and
# blocks still reachable at the end (cairo's and glib's caches) are not
# counted.

if(DEFINED VALGRIND)
  set(EMULATOR ${VALGRIND} -q --error-exitcode=99 --leak-check=full
      --errors-for-leak-kinds=definite,indirect --show-leak-kinds=definite,indirect
      --log-file=${WORK}/memcheck.log)
endif()

# Stops the test with valgrind's report after a run that valgrind failed.
function(memcheck_verdict status)
  if(DEFINED VALGRIND AND status EQUAL 99)
    file(READ ${WORK}/memcheck.log report)
    message(FATAL_ERROR "memcheck found errors or lost blocks:\n${report}")
  endif()
endfunction()
