// Independent tasks in child processes, a few at a time: the game library is
// one static state per process, so parallel work means processes.
#ifndef TAS_PROCESS_POOL_H
#define TAS_PROCESS_POOL_H

#include <functional>
#include <string>

namespace tas {

// Runs task(i) for every i in [0, count), at most `jobs` at once; each
// task's bytes reach done(i, bytes, ok) in the parent as it ends (ok false
// when the child died without answering). With one job the tasks run here,
// one after another.
void run_in_processes(int count, int jobs, const std::function<std::string(int)>& task,
                      const std::function<void(int, const std::string&, bool)>& done);

}  // namespace tas

#endif
