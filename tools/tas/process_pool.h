// Independent tasks in child processes, a few at a time: the game library is
// one static state per process, so parallel work means processes.
#ifndef TAS_PROCESS_POOL_H
#define TAS_PROCESS_POOL_H

#include <stddef.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace tas {

// Exactly `size` bytes to or from a pipe, across interrupted calls; false
// when the other end is gone first.
bool write_all(int fd, const void* data, size_t size);
bool read_all(int fd, void* data, size_t size);

// Children that each run one task and send its bytes back through a pipe.
// Whatever is still running when the pool ends is killed.
class ProcessPool {
public:
    explicit ProcessPool(int jobs) : jobs_(jobs) {}
    ~ProcessPool();
    ProcessPool(const ProcessPool&) = delete;
    ProcessPool& operator=(const ProcessPool&) = delete;

    bool full() const { return static_cast<int>(running_.size()) >= jobs_; }
    bool idle() const { return running_.empty(); }

    // Runs task() in a new child under the caller's `id`; false when no child
    // could start.
    bool start(int id, const std::function<std::string()>& task);
    // Waits until a child ends: its id, its bytes, and whether it answered
    // in full (false when it died or could not send). False when none runs.
    bool wait(int* id, std::string* bytes, bool* ok);
    // Kills a running child; its answer is never reported.
    void stop(int id);

private:
    struct Child {
        int id;
        pid_t pid;
        int fd;
        std::string bytes;
    };
    void reap(Child& c, bool kill_first, bool* ok);
    int jobs_;
    std::vector<Child> running_;
};

// Runs task(i) for every i in [0, count), at most `jobs` at once; each
// task's bytes reach done(i, bytes, ok) in the parent as it ends (ok false
// when the child died without answering). When done returns false no more
// tasks start and the running ones are killed. With one job the tasks run
// here, one after another.
void run_in_processes(int count, int jobs, const std::function<std::string(int)>& task,
                      const std::function<bool(int, const std::string&, bool)>& done);

// The program `name` in the folder this program runs from: the game's two
// builds are two programs side by side.
std::string sibling_program(const char* name);

// This program's own path, as the system knows it ("" when it cannot say).
std::string this_program();

// Runs argv[0] with the arguments that follow (no shell) and collects its
// standard output; standard error passes through. Its exit status, or -1
// when it could not run or was killed.
int run_program(const std::vector<std::string>& argv, std::string* out);

}  // namespace tas

#endif
