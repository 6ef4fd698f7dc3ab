// Tasks in child processes: every answer reaches the parent whole, a child
// that dies says so, and a stop kills what still runs.
#include "process_pool.h"

#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(ProcessPool, EveryTaskAnswersOnceAndWhole) {
    // Larger than a pipe holds, so the parent must read while the child writes.
    const std::string big(200000, 'x');
    std::vector<std::string> answers(6);
    std::vector<int> calls(6, 0);
    tas::run_in_processes(
        6, 2, [&](int i) { return std::to_string(i) + big; },
        [&](int i, const std::string& bytes, bool ok) {
            EXPECT_TRUE(ok);
            answers[static_cast<size_t>(i)] = bytes;
            ++calls[static_cast<size_t>(i)];
            return true;
        });
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(calls[static_cast<size_t>(i)], 1);
        EXPECT_EQ(answers[static_cast<size_t>(i)], std::to_string(i) + big);
    }
}

TEST(ProcessPool, AChildThatDiesIsReportedNotAnswered) {
    std::vector<bool> ok(3, true);
    tas::run_in_processes(
        3, 2,
        [](int i) {
            if (i == 1) _exit(3);
            return std::string("fine");
        },
        [&](int i, const std::string&, bool answered) {
            ok[static_cast<size_t>(i)] = answered;
            return true;
        });
    EXPECT_TRUE(ok[0]);
    EXPECT_FALSE(ok[1]);
    EXPECT_TRUE(ok[2]);
}

TEST(ProcessPool, StoppingEndsTheRunningAndStartsNoMore) {
    // Task 0 answers at once; task 1 would sleep far longer than the test.
    std::set<int> answered;
    tas::run_in_processes(
        5, 2,
        [](int i) {
            if (i != 0) sleep(600);
            return std::string("done");
        },
        [&](int i, const std::string&, bool) {
            answered.insert(i);
            return false;
        });
    EXPECT_EQ(answered, std::set<int>{0});
}

TEST(ProcessPool, OneJobRunsTheTasksHereInOrder) {
    const pid_t parent = getpid();
    std::vector<int> order;
    tas::run_in_processes(
        4, 1,
        [&](int i) {
            EXPECT_EQ(getpid(), parent);
            return std::to_string(i);
        },
        [&](int i, const std::string& bytes, bool ok) {
            EXPECT_TRUE(ok);
            EXPECT_EQ(bytes, std::to_string(i));
            order.push_back(i);
            return i < 2;
        });
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

TEST(RunProgram, CollectsTheWholeOutputAndTheStatus) {
    struct Case {
        std::vector<std::string> argv;
        int status;
        size_t bytes;
        const char* starts;
    } cases[] = {
        {{"/bin/sh", "-c", "printf out; printf err >&2; exit 3"}, 3, 3, "out"},
        // More than a pipe holds: read while the child writes.
        {{"/bin/sh", "-c", "head -c 300000 /dev/zero | tr '\\0' x"}, 0, 300000, "xxx"},
        {{"/nonexistent/program"}, 127, 0, ""},
        {{"/bin/sh", "-c", "kill -9 $$"}, -1, 0, ""},
    };
    for (const Case& c : cases) {
        std::string out = "left over";
        EXPECT_EQ(tas::run_program(c.argv, &out), c.status) << c.argv.back();
        EXPECT_EQ(out.size(), c.bytes) << c.argv.back();
        EXPECT_EQ(out.compare(0, strlen(c.starts), c.starts), 0) << c.argv.back();
    }
}

}  // namespace
