# The patch page of `plexo serve`: its files compiled into the program, the
# request handling in plexo_app (which every build has), and the HTTP shell
# in plexo_serve, which needs Boost.Beast (Debian's libboost-dev, header
# only) and so is built natively only; elsewhere `plexo serve` says the
# build has no page server.
set(page_dir ${CMAKE_CURRENT_SOURCE_DIR}/page)
# every module of the folder (its unit tests, *.test.mjs, stay out)
file(GLOB page_modules CONFIGURE_DEPENDS ${page_dir}/*.js)
set(page_files ${page_dir}/index.html ${page_dir}/page.css ${page_dir}/favicon.svg ${page_modules})
set(page_assets ${CMAKE_CURRENT_BINARY_DIR}/page_assets.cpp)
add_custom_command(OUTPUT ${page_assets}
  COMMAND ${CMAKE_COMMAND} "-DFILES=${page_files}" -DOUTPUT=${page_assets}
          -P ${page_dir}/embed.cmake
  DEPENDS ${page_files} ${page_dir}/embed.cmake
  VERBATIM)
target_sources(plexo_app PRIVATE page_server.cpp ${page_assets})

add_library(plexo_serve STATIC serve.cpp)
target_link_libraries(plexo_serve PUBLIC plexo_app)
if(NOT WIN32)
  find_package(Boost 1.70 CONFIG QUIET COMPONENTS headers)
endif()
if(TARGET Boost::headers)
  target_link_libraries(plexo_serve PRIVATE Boost::headers)
  target_compile_definitions(plexo_serve PRIVATE PLEXO_HAVE_BEAST=1 BOOST_ASIO_NO_DEPRECATED=1)
  find_package(Threads REQUIRED)
  target_link_libraries(plexo_serve PRIVATE Threads::Threads)
endif()
