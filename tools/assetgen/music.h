// The music: readable scores (assets/music/*.txt), rendered by the
// synthesiser into seamless loops and encoded as Ogg Vorbis.
//
//   track 40 title theme        the track number and a name
//   tempo 96                    beats per minute
//   steps 4                     steps per beat: each token of a part is a step
//   level 0.6                   peak level of the finished mix
//   echo 0.31 0.3 0.25          delay in seconds, feedback, mix
//   instrument lead wave=square duty=0.25 vol=0.2 release=0.1 ...
//   pattern A
//     lead | e5 . g5 - | ...    a note starts, "." holds, "-" rests,
//     bass | a2 . . . | ...     "x" plays the instrument's own pitch
//   pattern B
//     use A                     B also plays every part of A
//     lead | ...
//   play A A B A
//
// A part with the instrument's name may appear more than once in a pattern
// (for chords). Notes still ringing at the end of the loop are carried round
// to its start, and so is the echo, so the loop has no seam.
#ifndef TORVANE_ASSETGEN_MUSIC_H
#define TORVANE_ASSETGEN_MUSIC_H

#include <stdint.h>

#include <string>
#include <vector>

#include "facts/sounds.h"

#include "synth.h"

namespace assetgen {

// The rate and channel count the host opens its audio device with, so the
// music plays without resampling.
constexpr int kMusicRate = 22050;
constexpr int kMusicChannels = 1;

// The track numbers the host loads.
inline constexpr const int (&kMusicNumbers)[kMusicTrackCount] = kMusicTracks;

struct Score {
    int number = 0;
    std::string name;
    double tempo = 120.0;
    int steps_per_beat = 4;
    double level = 0.6;
    double echo_delay = 0.0, echo_feedback = 0.0, echo_mix = 0.0;
    std::vector<Tone> notes;  // every note of the loop, with its start time
    long frames = 0;          // length of the loop in sample frames
};

Score read_score(const std::string& path);

// Reads every "*.txt" in the directory; each track number must appear once.
std::vector<Score> read_scores(const std::string& directory);

// The samples of one pass of the loop, peaking at `level`.
std::vector<float> render_score(const Score& score);

// Ogg Vorbis with LOOPSTART/LOOPLENGTH tags and a fixed stream serial number,
// so the same samples always give the same bytes.
std::vector<uint8_t> encode_ogg(const std::vector<float>& samples, const Score& score);

}  // namespace assetgen

#endif
