/*
 * Turns the studio, the game's state block and the program's status into coloured text lines, then
 * draws them. `panel_lines` and `list_lines` only build `PanelLine` vectors; `draw_panel` clears
 * both panel consoles and lays the lines across them top then bottom. `add_state_lines` and
 * `add_word_lines` are shared pieces that other views can use with their own state and word
 * source. `draw_hitboxes` paints straight into the game's picture: spike cells from the tile map,
 * then the outlines of active objects.
 */
#include "panel.h"

#include <stdarg.h>
#include <stdio.h>

#include "facts/playback.h"
#include "facts/tiles.h"
#include "snapshot_view.h"

namespace studio {

namespace {

// Palette indices passed as each line's colour.
constexpr int kWhite = 7, kGrey = 6, kRed = 8, kOrange = 9, kYellow = 10, kGreen = 11, kBlue = 12, kPink = 14;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Output longer than the 128-byte buffer is cut by vsnprintf, never overrun; the attribute lets
// the compiler check the arguments against the format.
std::string format(const char* fmt, ...) {
    char buf[128];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    return buf;
}

// Any mode other than Recording is shown as read-only.
const char* mode_text(const Studio& s) { return s.mode() == Mode::Recording ? "recording" : "read-only"; }

// Falls back to the spawn object when no player object is in the pool, and prints a single grey
// line when neither is found.
void add_player(std::vector<PanelLine>& out, const tas::SnapshotView& v) {
    int slot = v.find(tas::kPlayer);
    const char* who = "player";
    if (slot < 0) {
        slot = v.find(tas::kPlayerSpawn);
        who = "spawn";
    }
    if (slot < 0) {
        out.push_back({"no player", kGrey});
        return;
    }
    const uint8_t* p = v.object(slot);
    using namespace tas::off;
    // The object table's index, not a savestate slot.
    out.push_back({format("%s is object %d of the pool", who, slot), kGrey});
    out.push_back({"x " + fixed_decimal(tas::obj_i32(p, x)) + " r " + fixed_decimal(tas::obj_i32(p, remainder_x)), kWhite});
    out.push_back({"y " + fixed_decimal(tas::obj_i32(p, y)) + " r " + fixed_decimal(tas::obj_i32(p, remainder_y)), kWhite});
    out.push_back({"dx " + fixed_decimal(tas::obj_i32(p, speed_x)) + " dy " + fixed_decimal(tas::obj_i32(p, speed_y)),
                   kWhite});
    out.push_back({format("dashes %d grace %d buffer %d", tas::obj_i32(p, dashes_left), tas::obj_i32(p, ground_grace),
                          tas::obj_i32(p, jump_buffer)),
                   kYellow});
    // The impact timer keeps falling once it has passed 0 (to -32768, then
    // it wraps); only a positive value means anything to the game.
    const int impact = tas::read_i16(p + dash_impact);
    // The impact timer is shown clamped to 0, since only a positive value matters.
    out.push_back({format("dash %d impact %d freeze %d", tas::obj_i32(p, dash_frames), impact > 0 ? impact : 0,
                          v.freeze_frames()),
                   kYellow});
}

// The current frame shows the word that will be played next, from the held buttons; other frames
// come from the movie.
void add_words(std::vector<PanelLine>& out, const Studio& s, uint16_t live) {
    const Movie& m = s.movie();
    add_word_lines(out, s.frame(), m.end_frame(), s.next_word(live), [&m](long f) { return m.word_for_frame(f); });
}

}  // namespace

// The magnitude is taken as unsigned, so INT32_MIN negates without overflow and prints
// "-32768.0000". The low 16 bits times 10000, shifted down 16, truncate to four places: 0x4000
// gives 2500.
std::string fixed_decimal(int32_t raw) {
    const bool negative = raw < 0;
    const uint32_t magnitude = negative ? 0u - static_cast<uint32_t>(raw) : static_cast<uint32_t>(raw);
    const uint32_t places = static_cast<uint32_t>((static_cast<uint64_t>(magnitude & 0xFFFFu) * 10000u) >> 16);
    return format("%s%u.%04u", negative ? "-" : "", magnitude >> 16, places);
}

// Bit b shows the b-th letter. Word 5 (bits 0 and 2) gives "L.U... 5"; bits above the sixth show
// only in the number.
std::string word_buttons(uint16_t word) {
    static const char kLetters[] = "LRUDJX";
    std::string s;
    for (int b = 0; b < 6; ++b) s += (word >> b) & 1 ? kLetters[b] : '.';
    return s + format(" %u", static_cast<unsigned>(word));
}

// Lines come in a fixed order; those beyond what `draw_panel` can fit on the two consoles are
// dropped there, so the later notices fall off first.
std::vector<PanelLine> panel_lines(const Studio& s, const uint8_t* state, const PanelStatus& st) {
    std::vector<PanelLine> out;
    out.push_back({format("%s  %s", mode_text(s), build_name(s.build())),
                   s.mode() == Mode::Recording ? kRed : kGreen});
    // Fast overrides any slow setting; a slow of 1 or less shows as 1/1.
    std::string speed = st.fast ? "fast" : st.slow > 1 ? format("1/%d", st.slow) : "1/1";
    if (st.paused) speed += "  paused";
    out.push_back({"speed " + speed, st.paused ? kOrange : kWhite});
    out.push_back({format("frame %ld of %ld", s.frame(), s.movie().end_frame()), kWhite});
    out.push_back({format("rerecords %ld", s.rerecords()), kWhite});
    const Movie& m = s.movie();
    // The branch name is cut to 20 characters so the line fits the panel.
    out.push_back({format("branch %.20s, %zu other%s", m.branch_name.c_str(), m.branches.size(),
                          m.branches.size() == 1 ? "" : "s"),
                   kGrey});
    add_state_lines(out, state);
    out.push_back({"held " + word_buttons(st.live), kBlue});
    out.push_back({"latched " + word_buttons(st.latched), st.latched ? kPink : kGrey});
    add_words(out, s, st.live);
    std::string slots = "slots ";
    // Keys run from 1 up, with key 0 listed last; each shows its digit when the slot is used, '.'
    // otherwise.
    for (int n = 0; n < kSlotCount; ++n) {
        const int key = (n + 1) % kSlotCount;
        slots += s.slot(key).used() ? static_cast<char>('0' + key) : '.';
    }
    out.push_back({slots, kWhite});
    if (st.hitboxes) out.push_back({"hitboxes shown", kGrey});
    // Shown only when a marker sits exactly on the current frame.
    if (const Marker* here = marker_at(m.markers, s.frame())) out.push_back({"marker: " + here->text, kOrange});
    if (st.typing_active) out.push_back({"run to frame " + st.typing + "_", kYellow});
    if (!st.prompt.empty()) {
        out.push_back({st.prompt + st.prompt_text + "_", kYellow});
        out.push_back({"enter sets it, escape cancels", kGrey});
    }
    if (st.run_to >= 0) out.push_back({format("running to %ld", st.run_to), kYellow});
    // Activity and notice are wrapped to the panel's width so nothing is lost at the edge.
    for (const std::string& line : wrap_text(st.activity, kPanelColumns)) out.push_back({line, kYellow});
    for (const std::string& line : wrap_text(st.notice, kPanelColumns)) out.push_back({line, kOrange});
    return out;
}

// A marker whose frame equals `cursor` gets a '>' and green. Row 0 of the branch table is the
// branch being played ('*'); row i is branches[i-1], labelled with the digit i.
std::vector<PanelLine> list_lines(const Movie& m, long cursor) {
    std::vector<PanelLine> out;
    out.push_back({"markers  m sets, [ ] go", kWhite});
    if (m.markers.empty()) out.push_back({" none yet", kGrey});
    for (const Marker& k : m.markers)
        out.push_back({format("%c%6ld %s", k.frame == cursor ? '>' : ' ', k.frame, k.text.c_str()),
                       k.frame == cursor ? kGreen : kOrange});
    out.push_back({"branches  b keeps, ctrl+n goes", kWhite});
    const BranchTable table = compare_branches(m);
    const std::vector<BranchComparison>& rows = table.rows;
    for (size_t i = 0; i < rows.size(); ++i)
        out.push_back({format("%c %-10.10s %6ld fr %4ld rr", i == 0 ? '*' : static_cast<char>('0' + i),
                              rows[i].name.c_str(), rows[i].end_frame, rows[i].rerecords),
                       i == 0 ? kGreen : kWhite});
    // The comparison needs at least one other branch and one marker text.
    if (rows.size() < 2 || table.marker_texts.empty()) return out;
    // Each marker, then where every branch reaches it, ahead (-) or behind
    // (+) the branch being played.
    out.push_back({"frames at the markers", kWhite});
    for (size_t k = 0; k < table.marker_texts.size(); ++k) {
        out.push_back({table.marker_texts[k], kOrange});
        // Differences are measured from the played branch's frame: with ours at 500, a branch at
        // 480 shows "-20". A branch lacking the marker shows '-', and when the played branch lacks
        // it, bare frames are shown.
        const long ours = rows[0].at_marker[k];
        for (size_t i = 0; i < rows.size(); ++i) {
            const long at = rows[i].at_marker[k];
            if (at < 0) {
                out.push_back({format("  %-10.10s %6s", rows[i].name.c_str(), "-"), kGrey});
            } else if (i == 0 || ours < 0) {
                out.push_back({format("  %-10.10s %6ld", rows[i].name.c_str(), at), i == 0 ? kGreen : kWhite});
            } else {
                out.push_back({format("  %-10.10s %6ld %+ld", rows[i].name.c_str(), at, at - ours), kWhite});
            }
        }
    }
    return out;
}

// Rooms with a known role are named, others shown by number; the clock is followed by its frames
// as two digits.
void add_state_lines(std::vector<PanelLine>& out, const uint8_t* state) {
    const tas::SnapshotView v(state);
    char clock[32];
    v.clock_text(clock);
    const int room = v.room();
    const std::string room_name = room == tas::kTitleRoom ? "title" : room == tas::kSummitRoom ? "summit" : format("%d", room);
    out.push_back({"room " + room_name + "  " + clock + format(".%02d", v.clock_frames()), kWhite});
    out.push_back({format("deaths %d  fruit %d", v.deaths(), v.fruit_collected()), kGrey});
    add_player(out, v);
}

// Frames before now are always listed (negative ones skipped); frames after now only while they
// are before `end`. With now = 1 the list starts at 0, and with now equal to end nothing after now
// is shown.
void add_word_lines(std::vector<PanelLine>& out, long now, long end, uint16_t now_word,
                    const std::function<uint16_t(long)>& word_at) {
    for (long f = now - 3; f < now + 7; ++f) {
        if (f < 0) continue;
        if (f == now) {
            out.push_back({format(">%6ld ", f) + word_buttons(now_word), kGreen});
        } else if (f < now || f < end) {
            out.push_back({format(" %6ld ", f) + word_buttons(word_at(f)), f < now ? kGrey : kWhite});
        }
    }
}

// Zero columns returns no lines, since the loop could never advance. Example with 4 columns, "ab
// cd ef": the space at 2 ends "ab", the space at 5 ends "cd", and the rest "ef" fits.
std::vector<std::string> wrap_text(const std::string& text, size_t columns) {
    std::vector<std::string> lines;
    if (columns == 0) return lines;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && text[at] == ' ') ++at;
        if (at == text.size()) break;
        size_t end = at + columns;
        if (end >= text.size()) {
            end = text.size();
        } else {
            // Break after the last space that fits; a word longer than a
            // whole line is cut where the line ends.
            const size_t space = text.rfind(' ', end);
            // rfind from `end` also finds a space exactly at the limit, so a word ending right at
            // the column still fits. Requiring space > at cuts a word longer than a line instead
            // of looping.
            if (space != std::string::npos && space > at) end = space;
        }
        size_t trimmed = end;
        while (trimmed > at && text[trimmed - 1] == ' ') --trimmed;
        lines.push_back(text.substr(at, trimmed - at));
        at = end;
    }
    return lines;
}

// Lines fill the top console and then the bottom one; anything past twice kPanelLinesPerConsole is
// not drawn, and each line is cut to kPanelColumns.
void draw_panel(Console& top, Console& bottom, const std::vector<PanelLine>& lines) {
    fill_rect(top, 0, 0, kConsoleSize, kConsoleSize, kPanelBackground);
    fill_rect(bottom, 0, 0, kConsoleSize, kConsoleSize, kPanelBackground);
    for (size_t i = 0; i < lines.size() && i < 2u * kPanelLinesPerConsole; ++i) {
        Console& c = i < static_cast<size_t>(kPanelLinesPerConsole) ? top : bottom;
        const int row = static_cast<int>(i % kPanelLinesPerConsole);
        draw_text(c, lines[i].text.substr(0, kPanelColumns).c_str(), 1, 2 + row * kPanelLineHeight, lines[i].colour);
    }
}

namespace {

bool is_spike(int tile) {
    return tile == kTileSpikeUp || tile == kTileSpikeDown || tile == kTileSpikeRight || tile == kTileSpikeLeft;
}

}  // namespace

// Nothing is drawn unless the picture holds at least the whole scaled game square, which the
// clipping in `span` assumes.
void draw_hitboxes(const PixelBuffer& picture, int scale, const uint8_t* state, const uint8_t* tile_map, int camera_x,
                   int camera_y) {
    const tas::SnapshotView v(state);
    const int side = kConsoleSize * scale;
    if (!picture.pixels || picture.width < side || picture.height < side) return;
    // A span of one row, clipped to the game's square, in bytes R, G, B, A.
    auto span = [&](int64_t x0, int64_t x1, int64_t y, const uint8_t rgb[3]) {
        if (y < 0 || y >= side) return;
        for (int64_t x = x0 < 0 ? 0 : x0; x < x1 && x < side; ++x) {
            uint8_t* p = picture.pixels + y * picture.pitch + x * 4;
            p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2], p[3] = 0xFF;
        }
    };
    // A box's outline, one picture pixel wide, given in picture pixels.
    auto outline = [&](int64_t left, int64_t top, int64_t w, int64_t h, const uint8_t rgb[3]) {
        span(left, left + w, top, rgb);
        span(left, left + w, top + h - 1, rgb);
        for (int64_t y = top < 0 ? 0 : top; y < top + h && y < side; ++y) {
            span(left, left + 1, y, rgb);
            span(left + w - 1, left + w, y, rgb);
        }
    };
    static const uint8_t kPlayerColour[3] = {0, 255, 64}, kObjectColour[3] = {255, 220, 0},
                         kSpikeColour[3] = {255, 48, 48};
    // The room's spike cells, where the game looks them up (a room position
    // off the map reads as empty, as the console answers it).
    const int64_t first_col = static_cast<int64_t>(v.room_col()) * kRoomCells;
    // Cells are 8 console pixels; those of the room off the map are skipped.
    const int64_t first_row = static_cast<int64_t>(v.room_row()) * kRoomCells;
    // A null tile map skips the spike pass, leaving only the object outlines.
    for (int row = 0; row < kRoomCells && tile_map; ++row) {
        for (int col = 0; col < kRoomCells; ++col) {
            const int64_t map_col = first_col + col, map_row = first_row + row;
            if (map_col < 0 || map_col >= kMapColumns || map_row < 0 || map_row >= kMapRows) continue;
            if (!is_spike(tile_map[map_row * kMapColumns + map_col])) continue;
            outline((col * 8 - static_cast<int64_t>(camera_x)) * scale, (row * 8 - static_cast<int64_t>(camera_y)) * scale,
                    8 * scale, 8 * scale, kSpikeColour);
        }
    }
    for (int slot = 0; slot < tas::off::slots; ++slot) {
        if (!v.object_active(slot)) continue;
        const uint8_t* o = v.object(slot);
        const int32_t kind = v.object_kind(slot);
        // Smoke, life-up and room title objects are never outlined; other non-player objects only
        // when touchable.
        if (kind == tas::kSmoke || kind == tas::kLifeUp || kind == tas::kRoomTitle) continue;
        if (kind != tas::kPlayer && o[tas::off::touchable] == 0) continue;
        using namespace tas::off;
        // Fixed-point positions to picture pixels, floored.
        const int64_t left = ((static_cast<int64_t>(tas::obj_i32(o, x)) * scale) >> 16) +
                             (static_cast<int64_t>(tas::obj_i32(o, hitbox_x)) - camera_x) * scale;
        const int64_t top = ((static_cast<int64_t>(tas::obj_i32(o, y)) * scale) >> 16) +
                            (static_cast<int64_t>(tas::obj_i32(o, hitbox_y)) - camera_y) * scale;
        const int64_t w = static_cast<int64_t>(tas::obj_i32(o, hitbox_w)) * scale;
        const int64_t h = static_cast<int64_t>(tas::obj_i32(o, hitbox_h)) * scale;
        // Boxes with no width or height are skipped, as their outlines would have no extent.
        if (w <= 0 || h <= 0) continue;
        outline(left, top, w, h, kind == tas::kPlayer ? kPlayerColour : kObjectColour);
    }
}

}  // namespace studio
