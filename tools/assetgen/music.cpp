/*
 * Reads text scores into timed notes, renders each score into one loop of samples, and encodes
 * that loop as Ogg Vorbis. ScoreReader handles the source lines in order: keyword lines fill the
 * header, the instrument table or the currently open pattern, and part lines add steps to that
 * pattern. After the last line it lays the patterns named by 'play' end to end, turning each
 * part's tokens into copies of its instrument's Tone with start and hold times. read_scores checks
 * that the files together give each loaded track number exactly once. render_score mixes the
 * notes, adds a circular echo and scales the result to the peak level, and encode_ogg feeds the
 * samples through libvorbis in chunks.
 */
#include "music.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>

#include "text_source.h"

namespace assetgen {

namespace {

// One instrument line of a pattern, with its '|' bars already removed. The source line number is
// kept for error messages about its tokens.
struct Part {
    std::string instrument;
    std::vector<std::string> tokens;
    int line = 0;
};

// steps is set by the first part or 'use' added, and every later part must match it.
struct Pattern {
    std::vector<Part> parts;
    int steps = 0;
};

// Turns one part of one pattern into notes starting at `first_step`.
void add_part_notes(const Part& part, const Tone& instrument, int first_step, double step_seconds,
                    const std::string& path, Score& score) {
    // open points at the note still ringing while '.' tokens follow. close() always runs before
    // the next push_back, so the pointer is used before the vector can reallocate.
    Tone* open = nullptr;
    int open_steps = 0;
    auto close = [&] {
        // Hold covers every step the note spans, less 0.004 s, but never less than the attack. At
        // 120 bpm and 4 steps a step is 0.125 s, so a note followed by two '.' has open_steps 3
        // and holds 0.371 s.
        if (open) open->hold = std::max(open->attack, open_steps * step_seconds - 0.004);
        open = nullptr;
    };
    for (size_t i = 0; i < part.tokens.size(); ++i) {
        const std::string& token = part.tokens[i];
        if (token == ".") {
            // A '.' at the start of a part or after a rest extends nothing.
            if (open) ++open_steps;
            continue;
        }
        // Any other token ends the ringing note, so a '-' cuts it short and a new note never
        // merges with the old one.
        close();
        if (token == "-") continue;
        Tone note = instrument;
        // 'x' keeps the instrument's own frequency settings; any other token must name a note, and
        // both frequency ends get its pitch so the note stays steady.
        if (token != "x") {
            int midi = note_number(token);
            if (midi < 0) fail_at(path, part.line, "'" + token + "' is not a note, '.', '-' or 'x'");
            note.freq_from = note.freq_to = note_hz(midi);
        }
        // Steps are counted across all earlier patterns in play order, e.g. first_step 32 and i 3
        // at 0.125 s starts at 4.375 s.
        note.start = (first_step + static_cast<int>(i)) * step_seconds;
        // The seed is the note's 1-based position in the score, so notes get distinct seeds and
        // the same score always gets the same seeds.
        note.seed = static_cast<uint32_t>(score.notes.size() + 1);
        score.notes.push_back(note);
        open = &score.notes.back();
        open_steps = 1;
    }
    close();
}

// The score being read: the header values, instruments and patterns by
// name, and the order they play in. Each kind of line has its own step.
class ScoreReader {
public:
    explicit ScoreReader(const std::string& path) : path_(path) {}

    // Lines are handled strictly in order, so instruments and patterns must be defined above their
    // use. Notes are laid out only after the last line, so header values may also follow 'play'.
    Score read() {
        for (const SourceLine& line : source_lines(path_)) read_line(line);
        if (!track_line_) throw SourceError(path_ + ": no 'track' line");
        if (order_.empty()) throw SourceError(path_ + ": no 'play' line");
        lay_out_notes();
        return std::move(score_);
    }

private:
    void read_line(const SourceLine& line) {
        const std::vector<std::string> words = split_words(line.text);
        const std::string& key = words[0];
        if (key == "track")
            read_track(words, line.number);
        else if (key == "tempo" || key == "steps" || key == "level" || key == "echo")
            read_setting(words, line.number);
        else if (key == "instrument")
            read_instrument(words, line.number);
        else if (key == "pattern")
            read_pattern(words, line.number);
        else if (key == "use")
            read_use(words, line.number);
        else if (key == "play")
            read_play(words, line.number);
        else if (instruments_.count(key))
            read_part(words, line.number);
        else
            fail_at(path_, line.number, "'" + key + "' is no keyword or instrument");
    }

    // The count includes the keyword itself, so need(words, 4) on an echo line asks for three
    // values.
    void need(const std::vector<std::string>& words, size_t n, int line) const {
        if (words.size() != n)
            fail_at(path_, line, "'" + words[0] + "' takes " + std::to_string(n - 1) + " values");
    }

    void read_track(const std::vector<std::string>& words, int line) {
        if (words.size() < 3) fail_at(path_, line, "expected 'track N name'");
        score_.number = parse_whole_number(words[1], 0, 99, "track", path_, line);
        // The name is the remaining words joined by single spaces, so 'track 40 title theme' gives
        // 'title theme'.
        for (size_t i = 2; i < words.size(); ++i) score_.name += (i > 2 ? " " : "") + words[i];
        track_line_ = line;
    }

    // tempo, steps, level and echo.
    void read_setting(const std::vector<std::string>& words, int line) {
        const std::string& key = words[0];
        if (key == "tempo") {
            need(words, 2, line);
            score_.tempo = parse_number(words[1], path_, line);
            if (score_.tempo < 20 || score_.tempo > 300) fail_at(path_, line, "tempo must lie in 20..300");
        } else if (key == "steps") {
            need(words, 2, line);
            score_.steps_per_beat = parse_whole_number(words[1], 1, 8, "steps", path_, line);
        } else if (key == "level") {
            need(words, 2, line);
            score_.level = parse_number(words[1], path_, line);
            if (score_.level <= 0 || score_.level > 0.9) fail_at(path_, line, "level must lie in (0, 0.9]");
        } else {
            need(words, 4, line);
            score_.echo_delay = parse_number(words[1], path_, line);
            score_.echo_feedback = parse_number(words[2], path_, line);
            score_.echo_mix = parse_number(words[3], path_, line);
            // echo_mix has no range check here; a mix of 0 or below leaves the echo off in
            // render_score.
            if (score_.echo_delay <= 0 || score_.echo_feedback < 0 || score_.echo_feedback > 0.8)
                fail_at(path_, line, "echo needs a delay above 0 and feedback in 0..0.8");
        }
    }

    void read_instrument(const std::vector<std::string>& words, int line) {
        if (words.size() < 2) fail_at(path_, line, "expected 'instrument name settings...'");
        if (instruments_.count(words[1])) fail_at(path_, line, "instrument '" + words[1] + "' given twice");
        Tone tone;
        // Long enough to pass the checks; each note sets its own hold.
        tone.hold = 1.0;
        // Settings are read from the third word on.
        apply_tone_settings(tone, parse_settings(words, 2, path_, line), path_, line);
        instruments_[words[1]] = tone;
    }

    void read_pattern(const std::vector<std::string>& words, int line) {
        need(words, 2, line);
        if (patterns_.count(words[1])) fail_at(path_, line, "pattern '" + words[1] + "' given twice");
        // current_ points into the map; std::map nodes do not move when later patterns are
        // inserted, so it stays valid.
        current_ = &patterns_[words[1]];
    }

    // Every part of an earlier pattern, into the current one.
    void read_use(const std::vector<std::string>& words, int line) {
        need(words, 2, line);
        if (!current_) fail_at(path_, line, "'use' outside a pattern");
        auto used = patterns_.find(words[1]);
        // A pattern cannot use itself, nor one not yet defined.
        if (used == patterns_.end() || &used->second == current_)
            fail_at(path_, line, "no pattern '" + words[1] + "' above");
        // The length check applies only once the pattern has parts; an empty pattern takes the
        // used one's length.
        if (!current_->parts.empty() && used->second.steps != current_->steps)
            fail_at(path_, line, "pattern '" + words[1] + "' has another length");
        Pattern copy = used->second;
        if (current_->parts.empty()) current_->steps = copy.steps;
        // Copied parts keep their own line numbers, so a bad note is reported at the line of the
        // used pattern.
        current_->parts.insert(current_->parts.end(), copy.parts.begin(), copy.parts.end());
    }

    void read_play(const std::vector<std::string>& words, int line) {
        if (words.size() < 2) fail_at(path_, line, "'play' needs at least one pattern");
        for (size_t i = 1; i < words.size(); ++i) {
            if (!patterns_.count(words[i])) fail_at(path_, line, "no pattern '" + words[i] + "' above");
            // Names may repeat, and several 'play' lines append to one order.
            order_.push_back(words[i]);
        }
    }

    // A line of one instrument's steps in the current pattern.
    void read_part(const std::vector<std::string>& words, int line) {
        if (!current_) fail_at(path_, line, "a part outside a pattern");
        Part part{words[0], {}, line};
        for (size_t i = 1; i < words.size(); ++i)
            if (words[i] != "|") part.tokens.push_back(words[i]);
        const int steps = static_cast<int>(part.tokens.size());
        if (current_->parts.empty()) {
            current_->steps = steps;
        } else if (steps != current_->steps) {
            fail_at(path_, line, "this part has " + std::to_string(steps) + " steps, the pattern " +
                                     std::to_string(current_->steps));
        }
        current_->parts.push_back(part);
    }

    // The patterns in playing order, as notes on one time line.
    void lay_out_notes() {
        // Seconds per step, e.g. tempo 96 with 4 steps per beat gives 60 / 96 / 4 = 0.15625 s.
        const double step_seconds = 60.0 / score_.tempo / score_.steps_per_beat;
        int step = 0;
        for (const std::string& name : order_) {
            const Pattern& pattern = patterns_[name];
            for (const Part& part : pattern.parts)
                add_part_notes(part, instruments_[part.instrument], step, step_seconds, path_, score_);
            step += pattern.steps;
        }
        // Loop length from the total steps, e.g. 64 steps of 0.125 s is 8 s, or 176400 frames at
        // 22050 Hz.
        score_.frames = std::lround(step * step_seconds * kMusicRate);
        if (score_.frames <= 0) throw SourceError(path_ + ": the loop is empty");
    }

    const std::string& path_;
    Score score_;
    std::map<std::string, Tone> instruments_;
    std::map<std::string, Pattern> patterns_;
    std::vector<std::string> order_;
    Pattern* current_ = nullptr;
    int track_line_ = 0;
};

}  // namespace

Score read_score(const std::string& path) { return ScoreReader(path).read(); }

std::vector<Score> read_scores(const std::string& directory) {
    std::vector<std::string> paths;
    std::error_code error;
    // Failure to open the directory goes into error instead of throwing, and is reported after the
    // loop.
    for (const auto& entry : std::filesystem::directory_iterator(directory, error))
        if (entry.path().extension() == ".txt") paths.push_back(entry.path().string());
    if (error) throw SourceError(directory + ": " + error.message());
    // Sorting gives a fixed order of scores whatever order the filesystem lists files in.
    std::sort(paths.begin(), paths.end());
    std::vector<Score> scores;
    for (const std::string& path : paths) {
        Score score = read_score(path);
        if (std::find(std::begin(kMusicNumbers), std::end(kMusicNumbers), score.number) == std::end(kMusicNumbers))
            throw SourceError(path + ": track " + std::to_string(score.number) + " is not one the game loads");
        for (const Score& other : scores)
            if (other.number == score.number)
                throw SourceError(path + ": track " + std::to_string(score.number) + " is given twice");
        scores.push_back(std::move(score));
    }
    // Each loaded number must have a score; with the two checks above, each appears exactly once.
    for (int n : kMusicNumbers)
        if (std::none_of(scores.begin(), scores.end(), [n](const Score& s) { return s.number == n; }))
            throw SourceError(directory + ": no score for track " + std::to_string(n));
    return scores;
}

std::vector<float> render_score(const Score& score) {
    const long frames = score.frames;
    std::vector<float> dry(static_cast<size_t>(frames), 0.0f);
    for (const Tone& note : score.notes) render_tone(note, kMusicRate, dry, true);

    std::vector<float> out = dry;
    if (score.echo_mix > 0.0) {
        // A feedback echo over the loop seen as a circle: a few sweeps settle
        // it to the state it has once the track has been playing a while.
        const long delay = std::max(1L, std::lround(score.echo_delay * kMusicRate)) % frames;
        std::vector<double> wet(static_cast<size_t>(frames), 0.0);
        // The first sweep starts from silence, and each further sweep carries another round of
        // feedback around the circle. With feedback at most 0.8, four sweeps come close to the
        // steady state.
        for (int sweep = 0; sweep < 4; ++sweep)
            for (long n = 0; n < frames; ++n) {
                long from = (n - delay + frames) % frames;
                wet[n] = dry[from] + score.echo_feedback * wet[from];
            }
        for (long n = 0; n < frames; ++n) out[n] += static_cast<float>(score.echo_mix * wet[n]);
    }
    float peak = 0.0f;
    for (float s : out) peak = std::max(peak, std::fabs(s));
    // A silent loop is left at zero rather than divided by a zero peak.
    if (peak > 0.0f) {
        // e.g. level 0.6 and peak 1.5 give a gain of 0.4, so the loudest sample lands on exactly
        // 0.6.
        const float gain = static_cast<float>(score.level) / peak;
        for (float& s : out) s *= gain;
    }
    return out;
}

std::vector<uint8_t> encode_ogg(const std::vector<float>& samples, const Score& score) {
    // Frames per channel; with one channel this equals the sample count.
    const long frames = static_cast<long>(samples.size()) / kMusicChannels;
    vorbis_info info;
    vorbis_info_init(&info);
    // Variable bitrate at quality 0.4; on failure info is cleared before throwing, since nothing
    // else has been set up yet.
    if (vorbis_encode_init_vbr(&info, kMusicChannels, kMusicRate, 0.4f) != 0) {
        vorbis_info_clear(&info);
        throw SourceError("track " + std::to_string(score.number) + ": the Vorbis encoder refused its settings");
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    std::string title = "Torvane: " + score.name;
    std::string loop_length = std::to_string(frames);
    vorbis_comment_add_tag(&comment, "TITLE", title.c_str());
    // LOOPSTART 0 with LOOPLENGTH set to the full frame count marks the whole file as the loop.
    vorbis_comment_add_tag(&comment, "LOOPSTART", "0");
    vorbis_comment_add_tag(&comment, "LOOPLENGTH", loop_length.c_str());

    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x546F7200 + score.number);  // fixed serial: same input, same bytes

    std::vector<uint8_t> out;
    ogg_page page;
    auto write_page = [&out, &page] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    ogg_packet header, header_comment, header_code;
    vorbis_analysis_headerout(&dsp, &comment, &header, &header_comment, &header_code);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &header_comment);
    ogg_stream_packetin(&stream, &header_code);
    while (ogg_stream_flush(&stream, &page) != 0) write_page();

    const long chunk = 4096;
    long done = 0;
    bool finished = false;
    while (!finished) {
        // count drops to 0 once every frame has been handed over.
        long count = std::min(chunk, frames - done);
        if (count > 0) {
            // The encoder's buffer holds one array per channel, while samples are interleaved, so
            // the copy splits them by channel.
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(count));
            for (long i = 0; i < count; ++i)
                for (int c = 0; c < kMusicChannels; ++c) buffer[c][i] = samples[(done + i) * kMusicChannels + c];
            vorbis_analysis_wrote(&dsp, static_cast<int>(count));
            done += count;
        } else {
            // A write of zero frames marks the end of input; the loop keeps going until the page
            // flagged end-of-stream has been written.
            vorbis_analysis_wrote(&dsp, 0);  // end of stream
        }
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) {
                    write_page();
                    if (ogg_page_eos(&page)) finished = true;
                }
            }
        }
    }
    // Teardown runs in reverse order of setup.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

}  // namespace assetgen
