// The studio's core, without a window: the game driven frame by frame from
// the movie (read-only) or from live buttons (recording), the ten slots, the
// cut and rerecord rules, and the movie's final hash. The program adds the
// window, the keys and the pacing; the tests drive this directly.
#ifndef STUDIO_STUDIO_H
#define STUDIO_STUDIO_H

#include <stdint.h>

#include <string>
#include <vector>

#include "console.h"
#include "facts/buttons.h"
#include "editor.h"
#include "greenzone.h"
#include "host.h"
#include "movie.h"
#include "slot.h"
#include "state_image.h"

namespace studio {

enum class Mode { Recording, ReadOnly };

enum class LoadResult { Empty, Loaded, OffTimeline };

class Studio {
public:
    // power: the reset image, taken before anything was seeded. The console
    // is the one the host callback serves; host answers its buttons and
    // plays its music.
    Studio(Console& console, Host& host, ResetImage& power, Build build, Movie movie, Mode mode,
           GreenzoneRules greenzone = GreenzoneRules{});

    // The game from power-on: the reset image, the playback seed, the title.
    // Frame 0.
    void power_on();

    // Runs one frame: step and render with the word next_word gives, and in
    // recording mode the word goes into the movie. False, running nothing,
    // when read-only and the movie has no more frames.
    bool advance(uint16_t live_buttons);
    // The word the next frame uses: the lead-in's before frame 80, the
    // movie's when read-only, the live game buttons when recording.
    uint16_t next_word(uint16_t live_buttons) const;
    bool movie_ended() const { return mode_ == Mode::ReadOnly && frame_ >= movie_.end_frame(); }
    // Runs one frame with the movie's word, in either mode, recording
    // nothing: fast forward while recording goes only through frames the
    // movie already has. False, running nothing, at the movie's end.
    bool advance_in_movie();

    // Switching to recording cuts the movie at the current frame; a cut that
    // drops words counts a rerecord and is one step of undo.
    void set_mode(Mode mode);

    // Shows frame `frame` (0 to the movie's end): from the nearest kept
    // state before it the frames are run without drawing or sound, the last
    // one drawn. The movie is not changed, in either mode.
    void seek(long frame);
    // The editor changed the movie's words from frame `changed` on (or
    // nothing, kUnchanged): the kept states after it are dropped, the
    // current frame is made again from the words as they are now, and a
    // change before the current frame counts a rerecord.
    void words_changed(long changed);
    Editor& editor() { return editor_; }

    // The marker on `frame` becomes `text`; empty text removes it.
    void set_marker(long frame, const std::string& text);
    // A copy of the movie as it stands (words, rerecords, markers) kept as
    // branch `name`, replacing a branch of that name. False, keeping
    // nothing, for an empty name or the name of the words being played.
    bool keep_branch(const std::string& name);
    // Branch `index` of movie().branches becomes the movie, and the movie
    // as it was takes its place in the list: nothing is lost, switching
    // back undoes it. The greenzone after the first changed frame is
    // forgotten and the current frame shown again (the movie's end when it
    // is shorter); the edit history starts again.
    bool switch_branch(size_t index);
    const Greenzone& greenzone() const { return greenzone_; }

    bool save_slot(int n);
    // Recording: the movie becomes the slot's words (cut back to its frame)
    // and a rerecord is counted. Read-only: a slot off the movie's timeline
    // is refused and nothing changes.
    LoadResult load_slot(int n);
    const Slot& slot(int n) const { return slots_[n]; }
    void put_slot(int n, Slot slot) { slots_[n] = std::move(slot); }

    // The hash tarnhold-tas replay prints for the movie as it stands: the
    // current state's when the movie ends at this frame; otherwise the rest
    // is run on a console that draws nothing and the game is put back.
    uint64_t final_hash();
    // The movie file's text, metadata and hash included.
    std::string movie_text();

    long frame() const { return frame_; }
    Mode mode() const { return mode_; }
    Build build() const { return build_; }
    const Movie& movie() const { return movie_; }
    void set_author(const std::string& author) { movie_.info.author = author; }
    long rerecords() const { return movie_.info.rerecords; }
    // An edit of the movie's words counts as a rerecord.
    void count_rerecord() {
        movie_.info.rerecords += 1;
        changed_ = true;
    }
    // The movie differs from the file it was read from.
    bool changed() const { return changed_; }
    void mark_written() { changed_ = false; }

private:
    void capture_host(HostView& view) const;
    void restore_host(const HostView& view);
    void capture_picture(std::vector<uint8_t>& out) const;
    void restore_picture(const std::vector<uint8_t>& picture);
    void run_frame(uint16_t word);
    // The state after this frame into the greenzone, when it is wanted.
    void keep_state();
    // Runs frames from frame_ to `target` on a console that draws and sounds
    // nothing, keeping states on the way; the real console gets the camera
    // and palette they leave, and the music they ask for.
    void run_quietly(long target);
    // The movie's words were replaced (a slot, a cut): the greenzone after
    // the first change is forgotten and `before` is one step of undo.
    void words_replaced(const std::vector<uint16_t>& before);

    Console& console_;
    Host& host_;
    ResetImage& power_;
    Build build_;
    Movie movie_;
    Mode mode_;
    long frame_ = 0;
    bool changed_ = false;
    Slot slots_[kSlotCount];
    Greenzone greenzone_;
    Editor editor_;
    std::vector<uint8_t> scratch_;  // one state block
    // False once the words before the current frame changed.
    bool state_valid_ = true;
    // Where the camera and palette are read from: the real console, or the
    // quiet one while frames run without drawing.
    const Console* drawing_ = &console_;
    static constexpr int kMusicFromHost = -2;
    int quiet_music_ = kMusicFromHost;  // the music slot of a quiet run, or kMusicFromHost
    long run_target_ = -1;              // the frame a quiet run goes to, or -1
};

}  // namespace studio

#endif
