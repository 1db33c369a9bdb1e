# Runs the golden runner on wrong_on_purpose.plx, whose golden file is
# wrong in line 4, and fails unless the runner fails with this explanation.
set(want "standard output differs from the golden file: line 4 of the output differs; it was printed by
  wrong_on_purpose.plx:5: 62
--- ${CMAKE_CURRENT_LIST_DIR}/wrong_on_purpose.expected
+++ actual
@@ -1,6 +1,6 @@
 out 1 64
 out 0 61
 out 1 64
-out 0 63
+out 0 62
 out 1 64
 out 0 63
")
execute_process(COMMAND ${CMAKE_COMMAND} -E env PLEXO_UPDATE_GOLDEN=
  ${CMAKE_COMMAND} -DPLEXO=${PLEXO} "-DEMULATOR=${EMULATOR}" -DMODULES=${MODULES}
  -DPATCHES=${PATCHES} -DSCRIPT=${SCRIPT} -DWORK=${WORK} -P ${RUNNER}
  OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
string(FIND "${err}" "${want}" at)
if(status EQUAL 0 OR at EQUAL -1)
  message(FATAL_ERROR "the runner's failure should read:\n${want}\nbut it ended with status ${status}:\n${err}")
endif()
