#include "studio.h"

#include <string.h>

#include "audio.h"
#include "facts/playback.h"
#include "input.h"
#include "snapshot_view.h"
#include "torvane.h"

namespace studio {

Studio::Studio(Console& console, Host& host, ResetImage& power, Build build, Movie movie, Mode mode)
    : console_(console), host_(host), power_(power), build_(build), movie_(std::move(movie)), mode_(mode) {}

void Studio::power_on() {
    audio_halt();
    palette_reset(console_);
    console_.camera_x = 0;
    console_.camera_y = 0;
    power_.restart(kPlaybackSeed);
    frame_ = 0;
}

uint16_t Studio::next_word(uint16_t live_buttons) const {
    if (frame_ < kPlaybackLeadFrames || mode_ == Mode::ReadOnly) return movie_.word_for_frame(frame_);
    return static_cast<uint16_t>(live_buttons & kGameButtons);
}

void Studio::run_frame(uint16_t word) {
    host_.input.button_state = word;
    Torvane_VC_step();
    Torvane_VC_render();
    ++frame_;
}

bool Studio::advance(uint16_t live_buttons) {
    if (movie_ended()) return false;
    const uint16_t word = next_word(live_buttons);
    if (mode_ == Mode::Recording && frame_ >= kPlaybackLeadFrames) {
        movie_.record(frame_, word);
        changed_ = true;
    }
    run_frame(word);
    return true;
}

void Studio::set_mode(Mode mode) {
    if (mode == Mode::Recording && mode_ == Mode::ReadOnly) {
        if (movie_.end_frame() > frame_ && frame_ >= kPlaybackLeadFrames) changed_ = true;
        movie_.cut(frame_);
    }
    mode_ = mode;
}

void Studio::capture_host(HostView& view) const {
    view.camera_x = console_.camera_x;
    view.camera_y = console_.camera_y;
    for (int i = 0; i < kPaletteEntries; ++i) {
        view.palette[i][0] = console_.draw_palette[i].r;
        view.palette[i][1] = console_.draw_palette[i].g;
        view.palette[i][2] = console_.draw_palette[i].b;
    }
    view.music = -1;
    for (int i = 0; i < kMusicSlotCount; ++i)
        if (host_.audio.active_music != nullptr && host_.audio.music_slots[i] == host_.audio.active_music) view.music = i;
}

void Studio::restore_host(const HostView& view) {
    console_.camera_x = view.camera_x;
    console_.camera_y = view.camera_y;
    for (int i = 0; i < kPaletteEntries; ++i)
        console_.draw_palette[i] = ConsoleColour{view.palette[i][0], view.palette[i][1], view.palette[i][2], 0};
    console_.mapped_dirty = true;
    const bool known = view.music >= 0 && view.music < kMusicSlotCount;
    audio_restore_music(host_.audio, known ? host_.audio.music_slots[view.music] : nullptr);
}

// The picture's pixels are bytes R, G, B, A; every console pixel is a
// block of the same colour, so its top left pixel stands for it.
void Studio::capture_picture(std::vector<uint8_t>& out) const {
    out.clear();
    const PixelBuffer& p = console_.picture;
    const int scale = (p.width < p.height ? p.width : p.height) / kConsoleSize;
    if (!p.pixels || scale == 0) return;
    out.resize(kSlotPictureBytes);
    for (int y = 0; y < kConsoleSize; ++y) {
        const uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * scale * p.pitch;
        for (int x = 0; x < kConsoleSize; ++x)
            memcpy(&out[(static_cast<size_t>(y) * kConsoleSize + static_cast<size_t>(x)) * 3], row + x * scale * 4, 3);
    }
}

void Studio::restore_picture(const std::vector<uint8_t>& picture) {
    const PixelBuffer& p = console_.picture;
    const int scale = (p.width < p.height ? p.width : p.height) / kConsoleSize;
    if (!p.pixels || scale == 0 || picture.size() != kSlotPictureBytes) return;
    for (int y = 0; y < kConsoleSize * scale; ++y) {
        uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * p.pitch;
        for (int x = 0; x < kConsoleSize * scale; ++x) {
            memcpy(row + x * 4, &picture[(static_cast<size_t>(y / scale) * kConsoleSize + static_cast<size_t>(x / scale)) * 3], 3);
            row[x * 4 + 3] = 0xFF;
        }
    }
}

bool Studio::save_slot(int n) {
    if (n < 0 || n >= kSlotCount) return false;
    Slot s;
    s.frame = frame_;
    const long prefix = frame_ > kPlaybackLeadFrames ? frame_ - kPlaybackLeadFrames : 0;
    s.words.assign(movie_.words.begin(), movie_.words.begin() + prefix);
    s.state.resize(Torvane_VC_state_size());
    Torvane_VC_save_state(s.state.data());
    capture_host(s.host);
    capture_picture(s.picture);
    slots_[n] = std::move(s);
    return true;
}

LoadResult Studio::load_slot(int n) {
    if (n < 0 || n >= kSlotCount || !slots_[n].used()) return LoadResult::Empty;
    const Slot& s = slots_[n];
    if (mode_ == Mode::ReadOnly && !on_timeline(movie_, s.frame, s.words)) return LoadResult::OffTimeline;
    Torvane_VC_load_state(s.state.data());
    restore_host(s.host);
    restore_picture(s.picture);
    frame_ = s.frame;
    if (mode_ == Mode::Recording) {
        movie_.words = s.words;
        movie_.info.rerecords += 1;
        changed_ = true;
    }
    return LoadResult::Loaded;
}

uint64_t Studio::final_hash() {
    std::vector<uint8_t> now(Torvane_VC_state_size());
    Torvane_VC_save_state(now.data());
    const long end = movie_.end_frame();
    if (frame_ >= end) return tas::state_hash(now.data());
    // The rest of the movie on a console that draws and sounds nothing.
    Console quiet;
    console_init(quiet, PixelBuffer{});
    quiet.services.owner = console_.services.owner;
    quiet.services.button = console_.services.button;
    Console* const installed = console_installed();
    console_install(&quiet);
    const long frame = frame_;
    const uint16_t buttons = host_.input.button_state;
    while (frame_ < end) run_frame(movie_.word_for_frame(frame_));
    std::vector<uint8_t> last(now.size());
    Torvane_VC_save_state(last.data());
    Torvane_VC_load_state(now.data());
    console_install(installed);
    host_.input.button_state = buttons;
    frame_ = frame;
    return tas::state_hash(last.data());
}

std::string Studio::movie_text() { return format_movie(movie_, build_, final_hash()); }

}  // namespace studio
