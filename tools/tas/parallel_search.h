// Several searches at once, one process each (the game is one static state
// per process): each tries its own balance of greed and crowding, and the
// first to find a way wins.
#ifndef TAS_PARALLEL_SEARCH_H
#define TAS_PARALLEL_SEARCH_H

#include "search.h"

namespace tas {

// Runs `jobs` searches from the same start state in child processes, splitting
// the node and memory limits between them; job 0 uses the options as given.
// `winner` gets the number of the job whose result is returned (or -1).
// The figures are the winner's own, or the sums over all jobs when none won.
SearchResult search_in_processes(const Snapshot& start, const SearchOptions& options, int jobs, int* winner);

// The options job i uses.
SearchOptions job_options(const SearchOptions& options, int job, int jobs);

}  // namespace tas

#endif
