#include "parallel_search.h"

#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <string>

namespace tas {

namespace {

struct Report {
    int32_t found;
    int32_t start_room;
    long expanded, stored, simulated, duplicates;
    uint64_t arena_used;
    double seconds, cpu_seconds, closest;
    uint32_t word_count;
    char stopped_by[96];
};

bool write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool read_all(int fd, void* data, size_t size) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t n = read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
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
    o.max_nodes = std::max(1L, options.max_nodes / jobs);
    o.arena_mb = std::max<size_t>(1, options.arena_mb / static_cast<size_t>(jobs));
    o.progress = options.progress && job == 0;
    return o;
}

namespace {

// The children and the read ends of their pipes, by job.
struct Jobs {
    std::vector<pid_t> pids;
    std::vector<int> fds;
};

// In the child: the search and its report down the pipe.
[[noreturn]] void run_job(const Snapshot& start, const SearchOptions& options, int job, int jobs, int fd) {
    const SearchResult r = search_exit(start, job_options(options, job, jobs));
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
    const bool ok = write_all(fd, &rep, sizeof rep) && write_all(fd, r.words.data(), r.words.size() * sizeof(uint16_t));
    _exit(ok ? 0 : 1);
}

Jobs start_jobs(const Snapshot& start, const SearchOptions& options, int jobs) {
    Jobs j{std::vector<pid_t>(static_cast<size_t>(jobs), -1), std::vector<int>(static_cast<size_t>(jobs), -1)};
    fflush(stdout);
    fflush(stderr);
    for (int i = 0; i < jobs; ++i) {
        int p[2];
        if (pipe(p) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(p[0]);
            for (int k = 0; k < i; ++k) close(j.fds[static_cast<size_t>(k)]);
            run_job(start, options, i, jobs, p[1]);
        }
        close(p[1]);
        if (pid < 0) {
            close(p[0]);
            break;
        }
        j.pids[static_cast<size_t>(i)] = pid;
        j.fds[static_cast<size_t>(i)] = p[0];
    }
    return j;
}

// Folds one job's report into the result: a winner's own figures, or
// without one the sums over all jobs.
void merge_report(const Report& rep, const std::vector<uint16_t>& words, int job, bool first_report,
                  SearchResult& best, int* winner) {
    if (rep.found) {
        // A winner's own figures; the others were still running.
        const double closest = best.closest;
        best = SearchResult{};
        best.closest = closest;
    }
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
    if (rep.found && *winner < 0) {
        best.found = true;
        best.words = words;
        best.seconds = rep.seconds;
        *winner = job;
    }
}

// Waits for reports until one job wins or all have answered.
void collect_reports(Jobs& j, SearchResult& best, int* winner) {
    const int jobs = static_cast<int>(j.fds.size());
    int open_count = 0;
    for (int fd : j.fds) open_count += fd >= 0;
    bool any_report = false;
    while (open_count > 0 && *winner < 0) {
        std::vector<pollfd> polls;
        std::vector<int> which;
        for (int i = 0; i < jobs; ++i)
            if (j.fds[static_cast<size_t>(i)] >= 0) {
                polls.push_back(pollfd{j.fds[static_cast<size_t>(i)], POLLIN, 0});
                which.push_back(i);
            }
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t i = 0; i < polls.size() && *winner < 0; ++i) {
            if (polls[i].revents == 0) continue;
            int& fd = j.fds[static_cast<size_t>(which[i])];
            Report rep{};
            std::vector<uint16_t> words;
            bool ok = read_all(fd, &rep, sizeof rep);
            if (ok) {
                words.resize(rep.word_count);
                ok = read_all(fd, words.data(), words.size() * sizeof(uint16_t));
            }
            close(fd);
            fd = -1;
            --open_count;
            if (!ok) continue;
            merge_report(rep, words, which[i], !any_report, best, winner);
            any_report = true;
        }
    }
}

// The others are no longer needed.
void stop_jobs(Jobs& j) {
    for (size_t i = 0; i < j.pids.size(); ++i) {
        if (j.pids[i] <= 0) continue;
        if (j.fds[i] >= 0) {
            kill(j.pids[i], SIGKILL);
            close(j.fds[i]);
        }
        waitpid(j.pids[i], nullptr, 0);
    }
}

}  // namespace

SearchResult search_in_processes(const Snapshot& start, const SearchOptions& options, int jobs, int* winner) {
    *winner = -1;
    Jobs j = start_jobs(start, options, jobs);
    SearchResult best;
    best.stopped_by = "no search process could start";
    best.seconds = 0;
    collect_reports(j, best, winner);
    stop_jobs(j);
    return best;
}

}  // namespace tas
