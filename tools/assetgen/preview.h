// Pictures for looking at the art: the contact sheet (both sheets at 4x with
// cell numbers and sample texts) and the preview (a room of the map, a
// terrain test patch and the climber's poses, each at 4x).
#ifndef TORVANE_ASSETGEN_PREVIEW_H
#define TORVANE_ASSETGEN_PREVIEW_H

#include "image_files.h"
#include "sheet.h"

namespace assetgen {

RgbImage make_contact_sheet(const Sheet& sprites, const Sheet& font);
RgbImage make_preview(const Sheet& sprites, int room);

}  // namespace assetgen

#endif
