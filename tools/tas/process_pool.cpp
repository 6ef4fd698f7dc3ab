/*
 * Runs work in forked children and collects each child's answer through its own pipe. start forks
 * a child that runs the task, writes the result and exits. wait polls every open pipe, gathers
 * bytes until one reaches end of file, then reaps that child. run_in_processes keeps the pool full
 * and hands each answer to its callback. The same fork, pipe and wait pattern runs a separate
 * program in run_program.
 */
#include "process_pool.h"

#include <errno.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tas {

bool write_all(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A return of zero means the other end has closed, so this fails rather than looping
        // forever.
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

ProcessPool::~ProcessPool() {
    while (!running_.empty()) stop(running_.back().id);
}

bool ProcessPool::start(int id, const std::function<std::string()>& task) {
    int p[2];
    if (pipe(p) != 0) return false;
    // What is buffered now would be written twice, once by the child.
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
        // The other children's pipes are theirs.
        for (const Child& c : running_) close(c.fd);
        const std::string bytes = task();
        // _exit skips the exit handlers and stdio flushes the child shares with the parent. The
        // exit status is 0 only when every byte was written, which is what wait reports as ok.
        _exit(write_all(p[1], bytes.data(), bytes.size()) ? 0 : 1);
    }
    // The parent must close its write end. Otherwise the pipe never reaches end of file and wait
    // never sees the child finish.
    close(p[1]);
    running_.push_back(Child{id, pid, p[0], std::string()});
    return true;
}

void ProcessPool::reap(Child& c, bool kill_first, bool* ok) {
    if (kill_first) kill(c.pid, SIGKILL);
    // Closing the pipe before waiting means a child still writing is not left blocked on a full
    // pipe. ok is true only for a normal exit with status 0, so a killed child reports false.
    close(c.fd);
    int status = 0;
    while (waitpid(c.pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (ok != nullptr) *ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool ProcessPool::wait(int* id, std::string* bytes, bool* ok) {
    while (!running_.empty()) {
        std::vector<pollfd> polls;
        // The poll list is rebuilt on each pass, so polls[i] always belongs to running_[i]. The
        // function returns as soon as it erases a child, so no index is used after the list
        // shifts.
        for (const Child& c : running_) polls.push_back(pollfd{c.fd, POLLIN, 0});
        if (poll(polls.data(), polls.size(), -1) < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        for (size_t i = 0; i < polls.size(); ++i) {
            if (polls[i].revents == 0) continue;
            Child& c = running_[i];
            char buffer[4096];
            const ssize_t n = read(c.fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n > 0) {
                c.bytes.append(buffer, static_cast<size_t>(n));
                continue;
            }
            // The child closed its end: it is done.
            Child done = std::move(c);
            running_.erase(running_.begin() + static_cast<long>(i));
            reap(done, false, ok);
            *id = done.id;
            *bytes = std::move(done.bytes);
            return true;
        }
    }
    return false;
}

void ProcessPool::stop(int id) {
    // An id that is not running is ignored.
    for (size_t i = 0; i < running_.size(); ++i)
        if (running_[i].id == id) {
            Child c = std::move(running_[i]);
            running_.erase(running_.begin() + static_cast<long>(i));
            reap(c, true, nullptr);
            return;
        }
}

void run_in_processes(int count, int jobs, const std::function<std::string(int)>& task,
                      const std::function<bool(int, const std::string&, bool)>& done) {
    // With one job nothing is forked, each task counts as ok, and done still stops the loop.
    if (jobs <= 1) {
        for (int i = 0; i < count; ++i)
            if (!done(i, task(i), true)) return;
        return;
    }
    ProcessPool pool(jobs);
    int next = 0;
    for (;;) {
        while (next < count && !pool.full()) {
            const int i = next++;
            // A child that fails to start is reported to done with empty bytes and ok false. When
            // done accepts that, the remaining tasks still start.
            if (!pool.start(i, [&task, i] { return task(i); }) && !done(i, std::string(), false)) return;
        }
        int id = -1;
        std::string bytes;
        bool ok = false;
        // wait returns false once nothing is left running, which ends the loop after the last
        // task. Returning early destroys the pool, and that kills any children still running.
        if (!pool.wait(&id, &bytes, &ok)) return;
        if (!done(id, bytes, ok)) return;
    }
}

std::string this_program() {
    char self[PATH_MAX];
    // readlink does not add a terminating NUL, so one byte is kept free for it. "" results when
    // /proc cannot answer.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) return "";
    self[n] = '\0';
    return self;
}

std::string sibling_program(const char* name) {
    std::string dir = this_program();
    if (dir.empty()) dir = ".";
    else dir.erase(dir.find_last_of('/') == std::string::npos ? 0 : dir.find_last_of('/'));
    return dir + "/" + name;
}

int run_program(const std::vector<std::string>& argv, std::string* out) {
    if (argv.empty()) return -1;
    int fds[2];
    if (pipe(fds) != 0) return -1;
    // The pointers refer to argv's own strings, which outlive the exec.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return -1;
    }
    if (pid == 0) {
        close(fds[0]);
        if (dup2(fds[1], STDOUT_FILENO) < 0) _exit(127);
        close(fds[1]);
        // execv takes argv[0] as a path and does not search PATH. A failure is printed and exits
        // with 127.
        execv(args[0], args.data());
        fprintf(stderr, "cannot run %s: %s\n", args[0], strerror(errno));
        _exit(127);
    }
    close(fds[1]);
    out->clear();
    char buf[4096];
    // Output is read to end of file before waiting, so a child with a lot of output never blocks
    // on a full pipe.
    for (;;) {
        const ssize_t got = read(fds[0], buf, sizeof buf);
        if (got > 0) {
            out->append(buf, static_cast<size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace tas
