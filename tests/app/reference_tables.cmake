# The reference page's tables say what a box does; each row is played here.
#   the note names: each name sent to a new box sends the row's number, or
#     prints the row's console message;
#   the mouse's heights: a press at each y of a row picks the row's pitch.
#   -DPLEXO=... -DEMULATOR=... -DMODULES=... -DPAGE=docs/pitchstaff.md -DWORK=...

file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(READ ${PAGE} page)
string(REPLACE "\r\n" "\n" page "${page}")
# one list element a line (a line's own semicolons would split it)
string(REPLACE ";" "," page "${page}")
string(REPLACE "\n" ";" lines "${page}")

set(failed "")
set(found_names OFF)
set(found_refused OFF)
set(found_heights OFF)

# Plays LINES (after .new pitchstaff) and checks that it prints WANT.
function(check what lines want)
  file(WRITE ${WORK}/case.plx ".new pitchstaff\n${lines}")
  execute_process(COMMAND ${EMULATOR} ${PLEXO} run --modules ${MODULES} ${WORK}/case.plx
    WORKING_DIRECTORY ${WORK} OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(REPLACE "\r\n" "\n" out "${out}")
  if(NOT out STREQUAL want)
    set(failed "${failed}${what}: the page says\n${want}but the box prints\n${out}${err}\n" PARENT_SCOPE)
  endif()
endfunction()

foreach(line IN LISTS lines)
  if(line MATCHES "^\\| (`[^|]+`) \\| (-?[0-9]+) \\| ")
    # a name row: `NAME`, `NAME` | NUMBER | why
    set(number ${CMAKE_MATCH_2})
    string(REGEX MATCHALL "`[^`]+`" names "${CMAKE_MATCH_1}")
    foreach(name IN LISTS names)
      string(REPLACE "`" "" name "${name}")
      check("note name ${name}" "${name}\n" "out 1 64\nout 0 ${number}\n")
      set(found_names ON)
    endforeach()
  elseif(line MATCHES "^\\| `([^`]+)` \\| `([^`]+)` \\|$")
    # a refused name: `SENT` | `CONSOLE`
    check("refused name ${CMAKE_MATCH_1}" "${CMAKE_MATCH_1}\n" "error pitchstaff: ${CMAKE_MATCH_2}\n")
    set(found_refused ON)
  elseif(line MATCHES "^\\| [A-G]#?-?[0-9] \\(([0-9]+)\\) \\| ([0-9, to]+) \\| [A-G]#?-?[0-9] \\(([0-9]+)\\) \\| ([0-9, to]+) \\|$")
    # a row of heights: PITCH (N) | Y, Y or Y to Y | PITCH (N) | ...
    foreach(pair "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}" "${CMAKE_MATCH_3}|${CMAKE_MATCH_4}")
      string(REPLACE "|" ";" pair "${pair}")
      list(GET pair 0 pitch)
      list(GET pair 1 heights)
      if(heights MATCHES "^([0-9]+) to ([0-9]+)$")
        set(ys "")
        foreach(y RANGE ${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
          list(APPEND ys ${y})
        endforeach()
      else()
        string(REPLACE "," ";" ys "${heights}")
      endif()
      foreach(y IN LISTS ys)
        string(STRIP "${y}" y)
        check("a press at y = ${y}" ".mousedown 30 ${y}\n" "out 1 64\nout 0 ${pitch}\n")
        set(found_heights ON)
      endforeach()
    endforeach()
  endif()
endforeach()

# a table that changed shape must not pass unread
foreach(table names refused heights)
  if(NOT found_${table})
    set(failed "${failed}no row of the ${table} table found in ${PAGE}\n")
  endif()
endforeach()
if(failed)
  message(FATAL_ERROR "${failed}")
endif()
