# Checks that each room's files include only what the arrows allow:
#   note/ -> host/;  display/ -> note/, host/;  object/ -> display/, note/, host/
# and that host/ includes nothing of the rooms. A quoted include names a file
# of the room itself or one of "../ROOM/...". Run with -DROOT=<source tree>;
# every offending line is listed and the run fails.
cmake_minimum_required(VERSION 3.25)

get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(allowed_host host)
set(allowed_note note host)
set(allowed_display display note host)
set(allowed_object object display note host)

set(offences "")
foreach(room host note display object)
  file(GLOB files ${ROOT}/${room}/*.h ${ROOT}/${room}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^[^\"]*\"([^\"]*)\".*$" "\\1" target "${line}")
      if(target MATCHES "^\\.\\./([^/]+)/")
        set(target_room ${CMAKE_MATCH_1})
      elseif(target MATCHES "/")
        set(target_room "(elsewhere)")
      else()
        set(target_room ${room})
      endif()
      if(NOT target_room IN_LIST allowed_${room})
        file(RELATIVE_PATH name ${ROOT} ${file})
        string(APPEND offences "  ${name} includes \"${target}\"\n")
      endif()
    endforeach()
  endforeach()
endforeach()

if(offences)
  message(FATAL_ERROR "includes against the rooms' arrows:\n${offences}")
endif()
message(STATUS "every room includes only the rooms below it")
