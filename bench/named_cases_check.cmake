# named_cases_check.cmake: the named paint cases do what their names say.
# Run by ctest (bench/named_cases) as
#   cmake -DOBJECT_BENCH=... -DFIRST_PAINT=... -P named_cases_check.cmake
# Each case runs briefly; its counters say what it reused:
# - a new view of a lone box: one box painted at its size, no glyph
#   document made in a timed paint;
# - a new box: glyph documents made in every timed paint;
# - a kept view (unchanged, or changed after a first paint): one box, no
#   document made;
# - the first paint in a process: two runs are two processes, neither of
#   which had made a glyph document or painted a box before its paint.

function(fail message)
  message(FATAL_ERROR "${message}")
endfunction()

execute_process(
  COMMAND ${OBJECT_BENCH}
    "--benchmark_filter=^paint_(cairo_(kept|kept_change|new_view|new_box)/1|svg_new_view/(1|40)|svg_kept/126)(/manual_time)?$"
    --benchmark_min_time=0.001 --benchmark_format=json
  OUTPUT_VARIABLE out RESULT_VARIABLE status ERROR_QUIET)
if(NOT status EQUAL 0)
  fail("object_bench failed: ${status}")
endif()
string(JSON count LENGTH "${out}" benchmarks)
set(seen "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${out}" benchmarks ${i} run_name)
  string(JSON boxes GET "${out}" benchmarks ${i} boxes_at_size)
  string(JSON documents GET "${out}" benchmarks ${i} documents/op)
  string(REGEX REPLACE "/manual_time$" "" name "${name}")
  list(APPEND seen "${name}")
  if(name MATCHES "new_view")
    if(NOT boxes EQUAL 1 OR NOT documents EQUAL 0)
      fail("${name}: ${boxes} boxes painted at its size, ${documents} documents a paint; a lone box's new view has 1 and 0")
    endif()
  elseif(name MATCHES "new_box")
    if(NOT documents GREATER 0 OR NOT boxes GREATER 1)
      fail("${name}: ${documents} documents a paint over ${boxes} boxes; every paint is a new box's first")
    endif()
  elseif(name MATCHES "kept")
    if(NOT boxes EQUAL 1 OR NOT documents EQUAL 0)
      fail("${name}: ${boxes} boxes at its size, ${documents} documents a paint; a kept view repaints its own box")
    endif()
  endif()
endforeach()
list(LENGTH seen ran)
if(NOT ran EQUAL 7)
  fail("expected the seven named cases, ran: ${seen}")
endif()

set(pids "")
foreach(run 1 2)
  execute_process(COMMAND ${FIRST_PAINT} OUTPUT_VARIABLE line RESULT_VARIABLE status ERROR_QUIET)
  if(NOT status EQUAL 0)
    fail("first_paint_bench failed: ${status}")
  endif()
  string(JSON pid GET "${line}" pid)
  string(JSON documents GET "${line}" documents_before)
  string(JSON painted GET "${line}" boxes_painted_before)
  string(JSON ns GET "${line}" ns)
  if(NOT documents EQUAL 0 OR NOT painted EQUAL 0 OR NOT ns GREATER 0)
    fail("the first paint followed ${documents} documents and ${painted} boxes painted: ${line}")
  endif()
  list(APPEND pids ${pid})
endforeach()
list(GET pids 0 first)
list(GET pids 1 second)
if(first EQUAL second)
  fail("two runs of the first paint were one process (${first})")
endif()
message(STATUS "named cases: ${seen}; first paints in processes ${pids}")
