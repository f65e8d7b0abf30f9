#pragma once
// A contact sheet: frames scaled down into a grid, each with its name under it, on one image for
// reviewing a whole run at a glance.
#include <string>
#include <vector>

#include "render_fixture.h"

namespace rendertest {

struct SheetFrame {
  std::string name;
  Image image;
};

// Thumbnails `thumbHeight` pixels high (aspect kept), `columns` per row, names in
// `fontFile` (a TrueType file; without it the names are left out).
[[nodiscard]] Image ContactSheet(const std::vector<SheetFrame>& frames, int thumbHeight, int columns, const std::string& fontFile);

}  // namespace rendertest
