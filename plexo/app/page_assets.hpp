// page_assets.hpp: the files of the patch page (plexo/app/page/), compiled
// into the program so that `plexo serve` needs nothing beside it.
#pragma once

#include <string_view>

namespace plexo_app {

struct PageAsset {
    std::string_view path;  // "/index.html"
    std::string_view type;  // its media type
    std::string_view bytes;
};

// The page file at `path`, or null.
const PageAsset *find_page_asset(std::string_view path);

}  // namespace plexo_app
