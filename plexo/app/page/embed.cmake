# Writes OUTPUT, a C++ file holding the page's files (FILES, a list) as byte
# arrays and a table from each file's path on the server to its bytes.
set(body "")
set(table "")
set(index 0)
foreach(file ${FILES})
  get_filename_component(name ${file} NAME)
  get_filename_component(ext ${file} LAST_EXT)
  if(ext STREQUAL ".html")
    set(type "text/html; charset=utf-8")
  elseif(ext STREQUAL ".css")
    set(type "text/css; charset=utf-8")
  elseif(ext STREQUAL ".js")
    set(type "text/javascript; charset=utf-8")
  elseif(ext STREQUAL ".svg")
    set(type "image/svg+xml")
  else()
    message(FATAL_ERROR "the page has no media type for ${name}")
  endif()
  file(READ ${file} hex HEX)
  string(LENGTH "${hex}" hex_length)
  math(EXPR size "${hex_length} / 2")
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
  string(APPEND body "const char file_${index}[] = {${bytes} 0};\n")
  string(APPEND table "    {\"/${name}\", \"${type}\", std::string_view(file_${index}, ${size})},\n")
  math(EXPR index "${index} + 1")
endforeach()
file(WRITE ${OUTPUT}.new
"// Made by plexo/app/page/embed.cmake from the files in plexo/app/page/.
#include \"plexo/app/page_assets.hpp\"

#include <iterator>

namespace plexo_app {
namespace {
${body}
const PageAsset assets[] = {
${table}};
}  // namespace

const PageAsset *find_page_asset(std::string_view path) {
    for (const PageAsset &a : assets)
        if (a.path == path) return &a;
    return nullptr;
}

}  // namespace plexo_app
")
file(COPY_FILE ${OUTPUT}.new ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.new)
