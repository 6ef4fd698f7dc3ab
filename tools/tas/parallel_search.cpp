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

// Kept for the result's text: the stopped_by strings live in the child.
std::string g_stopped_by;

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

SearchResult search_in_processes(const Snapshot& start, const SearchOptions& options, int jobs, int* winner) {
    *winner = -1;
    std::vector<pid_t> pids(static_cast<size_t>(jobs), -1);
    std::vector<int> fds(static_cast<size_t>(jobs), -1);
    fflush(stdout);
    fflush(stderr);
    for (int j = 0; j < jobs; ++j) {
        int p[2];
        if (pipe(p) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(p[0]);
            for (int k = 0; k < j; ++k) close(fds[static_cast<size_t>(k)]);
            const SearchResult r = search_exit(start, job_options(options, j, jobs));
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
            const bool ok = write_all(p[1], &rep, sizeof rep) &&
                            write_all(p[1], r.words.data(), r.words.size() * sizeof(uint16_t));
            _exit(ok ? 0 : 1);
        }
        close(p[1]);
        if (pid < 0) {
            close(p[0]);
            break;
        }
        pids[static_cast<size_t>(j)] = pid;
        fds[static_cast<size_t>(j)] = p[0];
    }

    SearchResult best;
    best.stopped_by = "no search process could start";
    best.seconds = 0;
    int open_count = 0;
    for (int fd : fds) open_count += fd >= 0;
    bool any_report = false;
    while (open_count > 0 && *winner < 0) {
        std::vector<pollfd> polls;
        std::vector<int> which;
        for (int j = 0; j < jobs; ++j)
            if (fds[static_cast<size_t>(j)] >= 0) {
                polls.push_back(pollfd{fds[static_cast<size_t>(j)], POLLIN, 0});
                which.push_back(j);
            }
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (size_t i = 0; i < polls.size(); ++i) {
            if (polls[i].revents == 0) continue;
            const int j = which[i];
            int& fd = fds[static_cast<size_t>(j)];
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
            // Without a winner, the figures of all jobs add up.
            if (rep.found) {
                // A winner's own figures; the others were still running.
                const double closest = best.closest;
                best = SearchResult{};
                best.closest = closest;
            }
            if (!any_report || rep.found) {
                any_report = true;
                best.start_room = rep.start_room;
                best.seconds = std::max(best.seconds, rep.seconds);
                g_stopped_by = rep.stopped_by;
                best.stopped_by = g_stopped_by.c_str();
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
                *winner = j;
                break;
            }
        }
    }
    // The others are no longer needed.
    for (int j = 0; j < jobs; ++j) {
        const pid_t pid = pids[static_cast<size_t>(j)];
        if (pid <= 0) continue;
        if (fds[static_cast<size_t>(j)] >= 0) {
            kill(pid, SIGKILL);
            close(fds[static_cast<size_t>(j)]);
        }
        waitpid(pid, nullptr, 0);
    }
    return best;
}

}  // namespace tas
