# Included right after project() in the Windows tree (the toolchain file
# names it): GoogleTest for the target, and the Windows-only parts of the
# module and the runtime, added once the top-level targets exist.

# GoogleTest built from Debian's source package, so that find_package(GTest)
# finds these targets instead of a native library.
include(FetchContent)
set(PLEXO_GOOGLETEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources for the Windows build")
if(NOT EXISTS ${PLEXO_GOOGLETEST_SOURCE}/CMakeLists.txt)
  message(FATAL_ERROR "GoogleTest sources missing at ${PLEXO_GOOGLETEST_SOURCE} (Debian package googletest)")
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
FetchContent_Declare(GTest SOURCE_DIR ${PLEXO_GOOGLETEST_SOURCE} OVERRIDE_FIND_PACKAGE)
FetchContent_MakeAvailable(GTest)

# No link time in the headers or the export table, so that the same sources
# link to the same bytes and the download is reproducible. An option of the
# project, not of the toolchain's first flags, so that a tree configured
# before takes it too.
add_link_options(-Wl,--no-insert-timestamp)

# GDI+ for every binary of the tree: the runtime's raster back-end, and the
# tests that read its pictures back. A program that calls none of it does not
# import it.
string(APPEND CMAKE_CXX_STANDARD_LIBRARIES " -lgdiplus")

function(plexo_windows_finish)
  set(resources ${CMAKE_SOURCE_DIR}/resources)
  file(GLOB glyphs CONFIGURE_DEPENDS ${resources}/*.svg)
  set(script ${resources}/pitchstaff.rc)
  # windres finds the files the script names through the include path.
  # The docs source is the versioned copy in the tree (resources/ first on
  # the path), the rest comes from the sources.
  target_sources(pitchstaff PRIVATE ${script} ${PITCHSTAFF_DOCS})
  set_source_files_properties(${script} PROPERTIES
    OBJECT_DEPENDS "${glyphs};${PITCHSTAFF_DOCS};${resources}/ZEBOBJECTPROPERTIES;${resources}/pitchstaff.manifest")
  target_include_directories(pitchstaff PRIVATE ${CMAKE_BINARY_DIR}/resources ${resources})
  target_compile_definitions(pitchstaff PRIVATE
    PITCHSTAFF_VERSION_MAJOR=${PROJECT_VERSION_MAJOR}
    PITCHSTAFF_VERSION_MINOR=${PROJECT_VERSION_MINOR}
    PITCHSTAFF_VERSION_PATCH=${PROJECT_VERSION_PATCH})
  # The host sees ext_main and nothing else, whatever the object files hold.
  target_link_options(pitchstaff PRIVATE -Wl,--exclude-all-symbols)

  # The runtime is PlexoAPI.dll, the name the module links against.
  set_target_properties(PlexoAPI PROPERTIES PREFIX "")
  # Raster pictures on Windows come from the system's GDI+.
  target_compile_definitions(PlexoAPI PRIVATE PLEXO_HAVE_GDIPLUS=1)
endfunction()
cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL plexo_windows_finish)
