// Pictures for looking at the art: the contact sheet (both sheets at 4x with
// cell numbers and sample texts) and the preview (a made-up room, a terrain
// test patch, the climber's poses and the objects, each at 4x).
#ifndef TORVANE_ASSETGEN_PREVIEW_H
#define TORVANE_ASSETGEN_PREVIEW_H

#include "image_files.h"
#include "sheet.h"

namespace assetgen {

RgbImage make_contact_sheet(const Sheet& sprites, const Sheet& font);
RgbImage make_preview(const Sheet& sprites);

}  // namespace assetgen

#endif
