#include "process_pool.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <vector>

namespace tas {

namespace {

struct Child {
    int index;
    pid_t pid;
    int fd;
    std::string bytes;
};

bool write_all(int fd, const char* p, size_t size) {
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool start_child(int index, const std::function<std::string(int)>& task, Child& out) {
    int p[2];
    if (pipe(p) != 0) return false;
    fflush(stdout);
    fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(p[0]);
        close(p[1]);
        return false;
    }
    if (pid == 0) {
        close(p[0]);
        const std::string bytes = task(index);
        _exit(write_all(p[1], bytes.data(), bytes.size()) ? 0 : 1);
    }
    close(p[1]);
    out = Child{index, pid, p[0], std::string()};
    return true;
}

// Reads what is there; true once the child has closed its end.
bool read_some(Child& c) {
    char buffer[4096];
    const ssize_t n = read(c.fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) return false;
    if (n <= 0) return true;
    c.bytes.append(buffer, static_cast<size_t>(n));
    return false;
}

}  // namespace

void run_in_processes(int count, int jobs, const std::function<std::string(int)>& task,
                      const std::function<void(int, const std::string&, bool)>& done) {
    if (jobs <= 1) {
        for (int i = 0; i < count; ++i) done(i, task(i), true);
        return;
    }
    std::vector<Child> running;
    int next = 0;
    while (next < count || !running.empty()) {
        while (next < count && static_cast<int>(running.size()) < jobs) {
            Child c{};
            if (start_child(next, task, c))
                running.push_back(c);
            else
                done(next, std::string(), false);
            ++next;
        }
        if (running.empty()) continue;
        std::vector<pollfd> polls;
        for (const Child& c : running) polls.push_back(pollfd{c.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0 && errno != EINTR) break;
        for (size_t i = polls.size(); i-- > 0;) {
            if (polls[i].revents == 0 || !read_some(running[i])) continue;
            Child c = running[i];
            running.erase(running.begin() + static_cast<long>(i));
            close(c.fd);
            int status = 0;
            waitpid(c.pid, &status, 0);
            done(c.index, c.bytes, WIFEXITED(status) && WEXITSTATUS(status) == 0);
        }
    }
}

}  // namespace tas
