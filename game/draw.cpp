// The frame draw, layer by layer.
#include "host_calls.h"
#include "state.h"

extern "C" void Torvane_VC_render(void) {
    if (freeze_frames > 0) return;
    host_palette_reset();
    host_rect_fill(0, 0, 128, 128, 0);
    host_map_draw(room_col * 16, room_row * 16, room_number() == 31 ? -4 : 0, 0, 16, 16, 2);
}
