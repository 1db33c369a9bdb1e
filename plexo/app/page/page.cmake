# The patch page of `plexo serve`: its files compiled into the program, the
# request handling in plexo_app (which every build has), and the HTTP shell
# in plexo_serve, which needs Debian's libcpp-httplib-dev and so is built
# natively only; elsewhere `plexo serve` says the build has no page server.
set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/page)
set(page_files ${page_dir}/index.html ${page_dir}/page.css ${page_dir}/page.js)
set(page_assets ${CMAKE_CURRENT_BINARY_DIR}/page_assets.cpp)
add_custom_command(OUTPUT ${page_assets}
  COMMAND ${CMAKE_COMMAND} "-DFILES=${page_files}" -DOUTPUT=${page_assets}
          -P ${page_dir}/embed.cmake
  DEPENDS ${page_files} ${page_dir}/embed.cmake
  VERBATIM)
target_sources(plexo_app PRIVATE page_server.cpp ${page_assets})

add_library(plexo_serve STATIC serve.cpp)
target_link_libraries(plexo_serve PUBLIC plexo_app)
if(NOT WIN32 AND PkgConfig_FOUND)
  pkg_check_modules(HTTPLIB IMPORTED_TARGET cpp-httplib)
endif()
if(HTTPLIB_FOUND)
  target_link_libraries(plexo_serve PRIVATE PkgConfig::HTTPLIB)
  target_compile_definitions(plexo_serve PRIVATE PLEXO_HAVE_HTTPLIB=1)
  find_package(Threads REQUIRED)
  target_link_libraries(plexo_serve PRIVATE Threads::Threads)
endif()
