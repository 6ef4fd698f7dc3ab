/*
 * Runs several route searches from one start state in child processes and merges what they send
 * back. Each job takes its options from job_options, runs search_exit, and packs its SearchResult
 * into a flat Report followed by its words. The parent decodes each reply as it arrives, and
 * merge_report folds it into one result. The reply callback returns false once a job has found a
 * way, so the first finder is the winner and its words and time are kept; without a winner the
 * counts are summed over all jobs that replied.
 */
#include "parallel_search.h"

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>

#include "process_pool.h"

namespace tas {

namespace {

// What a search process sends back: these figures, then the words.
struct Report {
    // All fields are plain values, and stopped_by is a fixed array rather than a pointer, because
    // the whole struct travels as raw bytes and is read back with memcpy.
    int32_t found;
    int32_t start_room;
    long expanded, stored, simulated, duplicates;
    uint64_t arena_used;
    double seconds, cpu_seconds, closest;
    uint32_t word_count;
    // snprintf cuts a longer reason to 95 characters plus the terminator.
    char stopped_by[96];
};

std::string encode_report(const SearchResult& r) {
    Report rep{};
    rep.found = r.found;
    rep.start_room = r.start_room;
    rep.expanded = r.expanded;
    rep.stored = r.stored;
    rep.simulated = r.simulated;
    rep.duplicates = r.duplicates;
    rep.arena_used = r.arena_used;
    rep.seconds = r.seconds;
    rep.cpu_seconds = r.cpu_seconds;
    rep.closest = r.closest;
    rep.word_count = static_cast<uint32_t>(r.words.size());
    snprintf(rep.stopped_by, sizeof rep.stopped_by, "%s", r.stopped_by);
    // The layout is the Report's bytes followed by word_count 16-bit words; ten words add 20
    // bytes.
    std::string bytes(reinterpret_cast<const char*>(&rep), sizeof rep);
    bytes.append(reinterpret_cast<const char*>(r.words.data()), r.words.size() * sizeof(uint16_t));
    return bytes;
}

bool decode_report(const std::string& bytes, Report& rep, std::vector<uint16_t>& words) {
    if (bytes.size() < sizeof rep) return false;
    memcpy(&rep, bytes.data(), sizeof rep);
    // The size must match exactly: sizeof rep plus 2 bytes per word. A reply that is cut short or
    // has extra bytes is rejected.
    if (bytes.size() != sizeof rep + rep.word_count * sizeof(uint16_t)) return false;
    words.resize(rep.word_count);
    memcpy(words.data(), bytes.data() + sizeof rep, words.size() * sizeof(uint16_t));
    return true;
}

// Folds one job's report into the result: a winner's own figures, or
// without one the sums over all jobs.
void merge_report(const Report& rep, const std::vector<uint16_t>& words, int job, bool first_report,
                  SearchResult& best, int* winner) {
    // A winner clears the sums gathered so far, so its figures are not mixed with those of jobs
    // that lost; only the best closest value is kept across the reset.
    if (rep.found) {
        // A winner's own figures; the others were still running.
        const double closest = best.closest;
        best = SearchResult{};
        best.closest = closest;
    }
    // start_room and the stop reason come from the first report, and are taken again from a
    // winner.
    if (first_report || rep.found) {
        best.start_room = rep.start_room;
        best.seconds = std::max(best.seconds, rep.seconds);
        // The child's text, as this process's own reason.
        best.stopped_by = stop_reason(rep.stopped_by);
    }
    best.expanded += rep.expanded;
    best.stored += rep.stored;
    best.simulated += rep.simulated;
    best.duplicates += rep.duplicates;
    best.arena_used += rep.arena_used;
    best.cpu_seconds += rep.cpu_seconds;
    best.closest = std::min(best.closest, rep.closest);
    // Only the first job to report a find becomes the winner. Its seconds replace the running
    // maximum with its own time.
    if (rep.found && *winner < 0) {
        best.found = true;
        best.words = words;
        best.seconds = rep.seconds;
        *winner = job;
    }
}

}  // namespace

SearchOptions job_options(const SearchOptions& options, int job, int jobs) {
    // Greed and crowding multipliers; the first is the options as given.
    static const double kWeight[] = {1.0, 0.75, 1.0, 1.25, 0.5, 1.5, 0.75, 1.25};
    static const double kCrowding[] = {1.0, 0.5, 0.5, 1.0, 1.0, 0.5, 1.5, 1.5};
    SearchOptions o = options;
    const int k = job % 8;
    o.weight = options.weight * kWeight[k];
    o.crowding = options.crowding * kCrowding[k];
    // The limits are split evenly and never drop below 1: a max_nodes of 1000000 over 3 jobs gives
    // 333333 each.
    o.max_nodes = std::max(1L, options.max_nodes / jobs);
    o.arena_mb = std::max<size_t>(1, options.arena_mb / static_cast<size_t>(jobs));
    // Only job 0 may report progress, so the children do not write progress over one another.
    o.progress = options.progress && job == 0;
    return o;
}

SearchResult search_in_processes(const Snapshot& start, const SearchOptions& options, int jobs, int* winner) {
    *winner = -1;
    SearchResult best;
    // This reason stays in place if no reply decodes.
    best.stopped_by = "no search process could start";
    bool any_report = false;
    run_in_processes(
        jobs, jobs, [&](int job) { return encode_report(search_exit(start, job_options(options, job, jobs))); },
        [&](int job, const std::string& bytes, bool ok) {
            Report rep{};
            std::vector<uint16_t> words;
            // A failed or malformed reply is skipped, and returning true keeps waiting for the
            // other jobs.
            if (!ok || !decode_report(bytes, rep, words)) return true;
            merge_report(rep, words, job, !any_report, best, winner);
            any_report = true;
            // The first way found wins; the others are no longer needed.
            return *winner < 0;
        });
    return best;
}

}  // namespace tas
