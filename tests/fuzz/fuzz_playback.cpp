// The playback reader: the host's reader (one "%d," at a time from the
// file) and the toolkit's account of the same text (words, the bytes used)
// must agree, and the toolkit's own writing of those words must read back
// the same.
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "playback_file.h"
#include "../../tools/tas/playback.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const tas::PlaybackFile parsed = tas::parse_playback(reinterpret_cast<const char*>(data), size);
    if (parsed.usable_bytes > parsed.total_bytes || parsed.total_bytes != size) abort();

    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!file) return 0;
    std::vector<uint16_t> host_words;
    uint16_t word;
    while (host_words.size() <= parsed.words.size() && read_playback_number(file, &word)) host_words.push_back(word);
    fclose(file);
    if (host_words != parsed.words) abort();

    std::string written;
    tas::format_words(parsed.words.data(), parsed.words.size(), written);
    if (tas::parse_playback(written.data(), written.size()).words != parsed.words) abort();
    return 0;
}
