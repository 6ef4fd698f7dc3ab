/*
 * Drives the game one frame at a time and keeps the greenzone, the slots and the movie in step
 * with it. Every frame goes through run_frame, which sets the host's button word, steps and
 * renders. advance, advance_in_movie and seek then call keep_state so the greenzone may keep the
 * new state. seek loads the nearest kept state and replays the movie on a temporary console
 * installed in place of the real one, then draws the last frame. Edits to the words drop kept
 * states after the first changed frame, and a change before the current frame rebuilds it.
 */
#include "studio.h"

#include <stdlib.h>
#include <string.h>

#include <vector>

#include "audio.h"
#include "facts/playback.h"
#include "input.h"
#include "snapshot_view.h"
#include "torvane.h"

namespace studio {

namespace {

// What a frame run without drawing asks of the host: its buttons are the
// real ones, its music is noted rather than played, its sounds are dropped.
struct QuietRun {
    // The real console's owner and button callback, so quiet frames still read the real buttons.
    void* owner;
    int (*button)(void* owner, int b);
    bool music_asked;
    int music_track;
};

int quiet_button(void* owner, int b) {
    const QuietRun& q = *static_cast<QuietRun*>(owner);
    return q.button ? q.button(q.owner, b) : 0;
}

void quiet_music(void* owner, int track, int) {
    QuietRun& q = *static_cast<QuietRun*>(owner);
    q.music_asked = true;
    q.music_track = track;
}

void copy_view(const Console& from, Console& to) {
    to.camera_x = from.camera_x;
    to.camera_y = from.camera_y;
    memcpy(to.draw_palette, from.draw_palette, sizeof to.draw_palette);
    to.mapped_dirty = true;
}

}  // namespace

Studio::Studio(Console& console, Host& host, ResetImage& power, Build build, Movie movie, Mode mode,
               GreenzoneRules greenzone)
    : console_(console),
      host_(host),
      power_(power),
      build_(build),
      movie_(std::move(movie)),
      mode_(mode),
      greenzone_(Torvane_VC_state_size(), greenzone),
      editor_(movie_),
      scratch_(Torvane_VC_state_size()) {}

void Studio::power_on() {
    audio_halt();
    palette_reset(console_);
    console_.camera_x = 0;
    console_.camera_y = 0;
    power_.restart(kPlaybackSeed);
    frame_ = 0;
    state_valid_ = true;
    // Frame 0's state is offered to the greenzone, so seeks have a start to return to.
    keep_state();
}

uint16_t Studio::next_word(uint16_t live_buttons) const {
    // The lead-in always plays the movie's words, even while recording; only the game button bits
    // of live input are used.
    if (frame_ < kPlaybackLeadFrames || mode_ == Mode::ReadOnly) return movie_.word_for_frame(frame_);
    return static_cast<uint16_t>(live_buttons & kGameButtonBits);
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
        if (frame_ < movie_.end_frame()) {
            // Recording inside the movie cuts it here.
            const std::vector<uint16_t> before = movie_.words;
            movie_.record(frame_, word);
            // The words are compared before and after, so a record that leaves them identical
            // counts no rerecord and adds no undo step.
            if (first_difference(before, movie_.words) != kUnchanged) {
                movie_.info.rerecords += 1;
                words_replaced(before);
            }
        } else {
            movie_.record(frame_, word);
        }
        changed_ = true;
    }
    run_frame(word);
    keep_state();
    return true;
}

bool Studio::advance_in_movie() {
    if (frame_ >= movie_.end_frame()) return false;
    run_frame(movie_.word_for_frame(frame_));
    keep_state();
    return true;
}

void Studio::set_mode(Mode mode) {
    // Only a switch from read-only to recording cuts; every other switch just sets the mode.
    if (mode == Mode::Recording && mode_ == Mode::ReadOnly) {
        const std::vector<uint16_t> before = movie_.words;
        movie_.cut(frame_);
        if (first_difference(before, movie_.words) != kUnchanged) {
            movie_.info.rerecords += 1;
            words_replaced(before);
        }
    }
    mode_ = mode;
}

void Studio::words_replaced(const std::vector<uint16_t>& before) {
    const long changed = first_difference(before, movie_.words);
    if (changed == kUnchanged) return;
    changed_ = true;
    greenzone_.forget_after(changed);
    editor_.record_outside_change(before);
}

void Studio::keep_state() {
    // During a quiet run the greenzone judges each state against where the run is going, not
    // against the frame just passed.
    const long cursor = run_target_ >= 0 ? run_target_ : frame_;
    if (!greenzone_.wanted(frame_, cursor)) return;
    Torvane_VC_save_state(scratch_.data());
    HostView view;
    capture_host(view);
    greenzone_.keep(frame_, cursor, scratch_.data(), view);
}

void Studio::run_quietly(long target) {
    if (frame_ >= target) return;
    QuietRun q{console_.services.owner, console_.services.button, false, -1};
    Console quiet;
    console_init(quiet, PixelBuffer{});
    copy_view(console_, quiet);
    quiet.screenshake_enabled = console_.screenshake_enabled;
    quiet.tile_map = console_.tile_map;
    quiet.tile_flags = console_.tile_flags;
    quiet.services.owner = &q;
    quiet.services.button = quiet_button;
    quiet.services.music = quiet_music;
    // The installed console is put back after the run; meanwhile drawing_ makes capture_host read
    // the quiet console.
    Console* const installed = console_installed();
    console_install(&quiet);
    drawing_ = &quiet;
    HostView now;
    capture_host(now);
    // The run starts from the music the host plays now, in case no frame asks for other music.
    quiet_music_ = now.music;
    // States are kept for where the run is going, not for every frame passed.
    run_target_ = target + 1;
    while (frame_ < target) {
        run_frame(movie_.word_for_frame(frame_));
        if (q.music_asked) {
            // A track divided by ten gives its slot: track 25 is slot 2, used only if slot 2 is
            // below kMusicSlotCount and loaded, otherwise the previous choice stands; a negative
            // track means none.
            const int slot = q.music_track / 10;
            quiet_music_ = q.music_track < 0 ? -1
                           : slot < kMusicSlotCount && host_.audio.music_slots[slot] ? slot
                                                                                     : quiet_music_;
            q.music_asked = false;
        }
        keep_state();
    }
    run_target_ = -1;
    console_install(installed);
    drawing_ = &console_;
    copy_view(quiet, console_);
    const bool known = quiet_music_ >= 0 && quiet_music_ < kMusicSlotCount;
    audio_restore_music(host_.audio, known ? host_.audio.music_slots[quiet_music_] : nullptr);
    // capture_host goes back to reading the music from the host.
    quiet_music_ = kMusicFromHost;
}

void Studio::seek(long target) {
    if (target < 0) target = 0;
    if (target > movie_.end_frame()) target = movie_.end_frame();
    if (target == 0) {
        power_on();
        return;
    }
    long kept = -1;
    const KeptState* k = greenzone_.at_or_before(target - 1, &kept);
    // The current position is reused when it is valid and lies between the kept state and the
    // frame before the target. For example, with a state kept at 40 and a seek to 60, a run from
    // frame 50 carries on, but from frame 70 it loads the state at 40.
    const bool run_on = state_valid_ && frame_ <= target - 1 && frame_ >= kept;
    if (!run_on) {
        if (k != nullptr) {
            Torvane_VC_load_state(k->state.data());
            restore_host(k->host);
            frame_ = kept;
            state_valid_ = true;
        } else {
            power_on();
        }
    }
    run_quietly(target - 1);
    run_frame(movie_.word_for_frame(frame_));
    keep_state();
    greenzone_.trim(frame_);
}

void Studio::words_changed(long changed) {
    if (changed == kUnchanged) return;
    changed_ = true;
    greenzone_.forget_after(changed);
    // A change before the current frame makes the running state unusable. Clearing state_valid_
    // makes seek load a kept state, and the states after the change are already gone.
    if (changed < frame_) {
        state_valid_ = false;
        seek(frame_);
    }
}

void Studio::set_marker(long frame, const std::string& text) {
    if (studio::set_marker(movie_.markers, frame, text)) changed_ = true;
}

bool Studio::keep_branch(const std::string& name) {
    Branch copy = current_branch(movie_);
    copy.name = one_line(name);
    // The name is cut to one line first; the branch being played cannot be kept under its own
    // name.
    if (copy.name.empty() || copy.name == movie_.branch_name) return false;
    changed_ = true;
    for (Branch& b : movie_.branches)
        if (b.name == copy.name) {
            b = std::move(copy);
            return true;
        }
    movie_.branches.push_back(std::move(copy));
    return true;
}

bool Studio::switch_branch(size_t index) {
    const std::vector<uint16_t> before = movie_.words;
    if (!swap_branch(movie_, index)) return false;
    changed_ = true;
    editor_.forget_history();
    // The current frame is rebuilt through words_changed; seek clamps it to the new end when the
    // branch is shorter.
    words_changed(first_difference(before, movie_.words));
    return true;
}

void Studio::capture_host(HostView& view) const {
    const Console& c = *drawing_;
    view.camera_x = c.camera_x;
    view.camera_y = c.camera_y;
    for (int i = 0; i < kPaletteEntries; ++i) {
        view.palette[i][0] = c.draw_palette[i].r;
        view.palette[i][1] = c.draw_palette[i].g;
        view.palette[i][2] = c.draw_palette[i].b;
    }
    view.music = -1;
    // During a quiet run, the music is the one that run asked for, not what the host plays.
    if (quiet_music_ != kMusicFromHost) {
        view.music = quiet_music_;
        return;
    }
    // Otherwise it is the slot holding the active music, or -1 when nothing plays.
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
    // The scale is the whole number of picture pixels per console pixel: a 512 by 400 picture at
    // 128 console pixels gives 400 / 128 = 3.
    const int scale = (p.width < p.height ? p.width : p.height) / kConsoleSize;
    // With no pixels, or a picture smaller than the console, out stays empty, which a slot takes
    // as no picture.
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
    // Anything but a full-size picture, the empty one included, leaves the screen as it is.
    if (!p.pixels || scale == 0 || picture.size() != kSlotPictureBytes) return;
    for (int y = 0; y < kConsoleSize * scale; ++y) {
        uint8_t* row = p.pixels + static_cast<ptrdiff_t>(y) * p.pitch;
        for (int x = 0; x < kConsoleSize * scale; ++x) {
            // Each window pixel takes the colour of the console pixel whose block it is in, fully
            // opaque.
            memcpy(row + x * 4, &picture[(static_cast<size_t>(y / scale) * kConsoleSize + static_cast<size_t>(x / scale)) * 3], 3);
            row[x * 4 + 3] = 0xFF;
        }
    }
}

bool Studio::save_slot(int n) {
    if (n < 0 || n >= kSlotCount) return false;
    Slot s;
    s.frame = frame_;
    // Only the words before the slot's frame are kept: with an 80-frame lead-in, a slot at frame
    // 100 keeps the first 20.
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
    state_valid_ = true;
    if (mode_ == Mode::Recording) {
        const std::vector<uint16_t> before = movie_.words;
        // The slot's words become the movie and a rerecord is counted even when they are the same;
        // words_replaced then finds no change and does nothing.
        movie_.words = s.words;
        movie_.info.rerecords += 1;
        changed_ = true;
        words_replaced(before);
    }
    keep_state();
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
    // The real button services are kept, while drawing and music go nowhere.
    quiet.services.owner = console_.services.owner;
    quiet.services.button = console_.services.button;
    Console* const installed = console_installed();
    console_install(&quiet);
    const long frame = frame_;
    // The frame and the host button word are saved so the game can be put back exactly as it was.
    const uint16_t buttons = host_.input.button_state;
    while (frame_ < end) run_frame(movie_.word_for_frame(frame_));
    std::vector<uint8_t> last(now.size());
    Torvane_VC_save_state(last.data());
    // Loading the saved block undoes the run; the greenzone is untouched because run_frame keeps
    // no states.
    Torvane_VC_load_state(now.data());
    console_install(installed);
    host_.input.button_state = buttons;
    frame_ = frame;
    return tas::state_hash(last.data());
}

std::string Studio::movie_text() { return format_movie(movie_, build_, final_hash()); }

}  // namespace studio
