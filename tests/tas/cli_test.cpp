// The programs from outside: help on every command, clear errors and
// statuses, no crash on missing or malformed files, the anchored sibling.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>

#include <algorithm>
#include <string>

namespace {

struct Outcome {
    int status;
    std::string out;  // standard output, and standard error unless left out
};

// Builds one shell command and captures what it prints. The program path is put in single quotes
// so a path with spaces stays one word. The args are passed as raw shell text, so callers quote
// their own file paths, as data() and the quoted temp paths do. With with_errors false, standard
// error goes to /dev/null so that parsed output holds only standard output.
Outcome run(const std::string& args, const char* program = TAS_PROGRAM, bool with_errors = true) {
    const std::string command = std::string("'") + program + "' " + args + (with_errors ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(command.c_str(), "r");
    // The status stays -1 when popen fails. No test expects -1, so a program that cannot be
    // started shows up as a mismatch.
    Outcome r{-1, {}};
    if (p == nullptr) return r;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    // pclose returns a wait status, not an exit code, so it is decoded on the next line.
    const int w = pclose(p);
    // A normal exit gives its own code. A death by signal gives 128 plus the signal number, as
    // shells report it: SIGKILL (9) gives 137. So a crash never looks like the statuses 0, 1 or 2
    // that the tests check.
    r.status = WIFEXITED(w) ? WEXITSTATUS(w) : 128 + (WIFSIGNALED(w) ? WTERMSIG(w) : 0);
    return r;
}

// Gives the path of a checked-in test file, already single-quoted for the shell command line.
std::string data(const char* name) { return std::string("'") + TAS_TEST_DATA + "/" + name + "'"; }

// Writes text byte for byte in binary mode under the test temp directory and returns the path
// unquoted. A later call with the same name overwrites the file, which several tests use to reuse
// one path.
std::string write_temp(const char* name, const std::string& text) {
    const std::string path = testing::TempDir() + "/" + name;
    FILE* f = fopen(path.c_str(), "wb");
    fwrite(text.data(), 1, text.size(), f);
    fclose(f);
    return path;
}

TEST(Cli, EveryCommandHasHelp) {
    // The empty entry asks the top-level program for help. The trailing space in each other entry
    // keeps the command apart from --help.
    for (const char* command : {"", "replay ", "search ", "render ", "atlas ", "difficulty ", "chain ", "probe ", "windows "}) {
        SCOPED_TRACE(command);
        const Outcome r = run(std::string(command) + "--help");
        EXPECT_EQ(r.status, 0);
        EXPECT_NE(r.out.find("usage: tarnhold-tas"), std::string::npos);
    }
}

// Each case must end with status 2 and print the given reason. Files such as x.txt do not exist,
// so an option case passes only if its option error is reported before any file is opened, not the
// "cannot open" message.
TEST(Cli, BadCommandLinesSayWhyWithStatusTwo) {
    struct Case {
        const char* args;
        const char* says;
    } cases[] = {
        {"", "usage"},
        {"fly", "unknown command"},
        {"replay", "no playback file"},
        {"replay /nonexistent/run.txt", "cannot open"},
        {"replay /", "cannot read"},
        {"replay --frames -3 x.txt", "--frames"},
        {"replay --frames 12abc x.txt", "--frames"},
        {"replay --bogus x.txt", "unknown option"},
        {"search /nonexistent/run.txt", "cannot open"},
        {"search --nodes 0", "--nodes"},
        {"search --goal sideways", "--goal"},
        {"render x.txt", "nothing to write"},
        {"render --png 9-3 x.txt", "--png"},
        {"render --scale 2 --png 1 x.txt", "--scale"},
        {"atlas --scale 3", "--scale"},
        {"search --hold 0", "--hold needs a whole number from 1 to 60"},
        {"search --waypoint 12", "--waypoint needs a point"},
        {"search --waypoint 12,200", "--waypoint needs a point"},
        {"difficulty --rooms 31", "--rooms"},
        {"difficulty --rooms 9-3", "--rooms"},
        {"difficulty a b", "only one prefix folder"},
        {"difficulty --merge", "--merge needs the files of answers"},
        {"difficulty --unit 3:exit:hold:7:0", "--unit needs"},
        {"difficulty --unit 3:exit:hold:3:3", "--unit needs"},
        {"difficulty --unit 3:up:window:2", "--unit needs"},
        {"difficulty --unit 3:exit:window:2 --merge y.txt", "--unit runs one search"},
        {"chain", "no first room"},
        {"chain 5 3", "FIRST not after LAST"},
        {"chain --hold", "--hold"},
        {"probe extra", "unknown option 'extra'"},
        {"windows --room 3", "which playback file"},
        {"windows x.txt", "which room"},
        {"windows x.txt --room 31", "--room"},
        {"windows x.txt --room 30 --goal fruit", "the summit has no fruit"},
        {"windows /nonexistent/run.txt --room 0", "cannot open"},
        {"search --levels /nonexistent/levels", "--levels needs a directory that exists"},
        {"chain 3 --levels /nonexistent/levels", "--levels needs a directory that exists"},
        {"difficulty --levels /nonexistent/levels", "--levels needs a directory that exists"},
        {"difficulty /nonexistent/climb", "the prefix folder '/nonexistent/climb' does not exist"},
        {"chain 3 --dir /nonexistent/climb", "--dir needs a directory that exists"},
        {"chain 3 --weight -1", "--weight"},
        {"replay --check --frames 90 x.txt", "--check runs the whole file"},
        {"search --append a.txt b.txt", "--append searches from the movie's end"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 2) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

TEST(Cli, MalformedFilesReplayUpToTheirFirstNonNumber) {
    // The length 31 makes the string keep its embedded bytes whole. Reading stops at the first
    // non-number after "2,2,", leaving two words. With the 80-frame lead-in, replay reports 80 + 2
    // = 82 frames.
    const std::string junk = write_temp("tas_junk.txt", std::string("2,2,\x01\xff garbage 99999999999999999999,", 31));
    const Outcome r = run("replay --json '" + junk + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    // Stray text after the words gives a warning but not a failing status.
    EXPECT_NE(r.out.find("warning"), std::string::npos);
    EXPECT_NE(r.out.find("\"frames\":82"), std::string::npos) << r.out;

    // A number beyond the six buttons is refused, not cut to 16 bits.
    const std::string huge = write_temp("tas_huge.txt", "0,\n" + std::string(40, '9') + ",\n");
    const Outcome h = run("replay --frames 200 '" + huge + "'");
    EXPECT_EQ(h.status, 2) << h.out;
    EXPECT_NE(h.out.find(huge + ":2: '999999999999999999999...' is not a button word"), std::string::npos) << h.out;
}

// The run's frames and hash as replay prints them.
std::string replay_line(const std::string& out, const char* name) {
    const size_t at = out.find(std::string("\n") + name);
    if (at == std::string::npos) return "";
    const size_t value = out.find_first_not_of(' ', at + 1 + strlen(name));
    return out.substr(value, out.find('\n', value) - value);
}

TEST(Cli, ReplayCheckComparesTheTrailerWithTheRun) {
    FILE* f = fopen((std::string(TAS_TEST_DATA) + "/room0_exit.txt").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string words;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, f)) > 0) words.append(buf, n);
    fclose(f);
    // Standard error is dropped so that warnings cannot sit between the lines that replay_line
    // reads.
    const Outcome plain = run("replay " + data("room0_exit.txt"), TAS_PROGRAM, false);
    // "frames" may be the first line of the output, with no newline before it, so a "\n" is added
    // in front. "hash" is looked for in the plain output.
    const std::string frames = replay_line("\n" + plain.out, "frames"), hash = replay_line(plain.out, "hash");
    // A 16-digit hash guards the cases below: without it, each trailer would be built from an
    // empty value.
    ASSERT_EQ(hash.size(), 16u) << plain.out;
    struct Case {
        const char* name;
        std::string trailer;
        int status;
        std::string says;
    } cases[] = {
        {"right", "# frames: " + frames + "\n# hash: " + hash + "\n", 0, "match the run"},
        {"zeroed hash", "# frames: " + frames + "\n# hash: 0000000000000000\n", 1, "the trailer says hash 0000000000000000"},
        {"frames off", "# frames: 9" + frames + "\n# hash: " + hash + "\n", 1, "the words run " + frames},
        {"no trailer", "", 1, "no '# frames' or '# hash' line"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The words keep their original bytes, and the trailer goes after a newline. Each case
        // overwrites the same temp file.
        const std::string movie = write_temp("tas_checked.txt", words + "\n" + c.trailer);
        const Outcome r = run("replay --check '" + movie + "'");
        EXPECT_EQ(r.status, c.status) << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

TEST(Cli, SearchAppendWritesIntoTheMovieBeforeItsTrailer) {
    // The trailer holds a wrong hash (0) and a frame count on purpose. --check passing afterwards
    // shows that the append rewrote frames and hash, while the first line, the rerecord count and
    // the author line are checked to be kept.
    const std::string movie = write_temp(
        "tas_movie.txt",
        "0,0,0,\n# tarnhold-studio movie\n# build: plain\n# frames: 83\n# rerecords: 41\n# hash: 0\n# author: A. Climber\n");
    const Outcome r = run("search --frames 300 --append '" + movie + "'", TAS_PROGRAM);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("words written into " + movie), std::string::npos) << r.out;
    const Outcome check = run("replay --check --json '" + movie + "'");
    EXPECT_EQ(check.status, 0) << check.out;
    // A split into room 1 shows that the appended words take the run out of room 0.
    EXPECT_NE(check.out.find("{\"type\":\"split\",\"room\":1,"), std::string::npos) << check.out;
    FILE* f = fopen(movie.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string text(8192, '\0');
    text.resize(fread(&text[0], 1, text.size(), f));
    fclose(f);
    // rfind with start 0 acts as a starts-with test: the original words must still open the file.
    EXPECT_EQ(text.rfind("0,0,0,", 0), 0u) << text;
    EXPECT_NE(text.find("# rerecords: 41\n"), std::string::npos) << text;
    EXPECT_NE(text.find("# author: A. Climber\n"), std::string::npos) << text;
    // An --append target that does not exist is a command-line error.
    EXPECT_EQ(run("search --frames 300 --append /nonexistent/movie.txt").status, 2);
}

TEST(Cli, ExpectSummitFailsWithStatusOneWhenTheFlagIsNotTouched) {
    // --expect-summit turns a run that never touches the flag into status 1. The same file without
    // that option replays with status 0.
    const Outcome r = run("replay --expect-summit " + data("room0_death.txt"));
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("flag not touched"), std::string::npos);
    EXPECT_EQ(run("replay " + data("room0_death.txt")).status, 0);
}

TEST(Cli, ReplayTextAndJsonTellTheSameRun) {
    const Outcome text = run("replay " + data("room0_exit.txt"));
    const Outcome json = run("replay --json " + data("room0_exit.txt"));
    ASSERT_EQ(text.status, 0);
    ASSERT_EQ(json.status, 0);
    EXPECT_NE(json.out.find("{\"type\":\"split\",\"room\":1,"), std::string::npos) << json.out;
    // The text line is "hash" padded to 8 characters, followed by the 16-digit hash. The same
    // value must appear in the JSON hash field.
    const size_t at = text.out.find("hash    ");
    ASSERT_NE(at, std::string::npos);
    const std::string hash = text.out.substr(at + 8, 16);
    EXPECT_NE(json.out.find("\"hash\":\"" + hash + "\""), std::string::npos);
}

TEST(Cli, AnchoredFlagRunsTheAnchoredProgram) {
    // The --anchored flag on the main program must print byte for byte what the anchored program
    // prints when run directly.
    const Outcome via_flag = run("--anchored replay --json " + data("room0_fruit.txt"));
    const Outcome direct = run("replay --json " + data("room0_fruit.txt"), TAS_ANCHORED_PROGRAM);
    EXPECT_EQ(via_flag.status, 0) << via_flag.out;
    EXPECT_EQ(via_flag.out, direct.out);
}

TEST(Cli, SearchPrintsWordsReadyToAppend) {
    // A prefix that ends in a digit gets a line break first.
    const std::string prefix = write_temp("tas_prefix.txt", "0,0,0");
    // With standard error dropped, r.out[0] is the first byte of the words. Because the prefix
    // "0,0,0" has no final comma, that byte must be a line break.
    const Outcome r = run("search --frames 300 '" + prefix + "'", TAS_PROGRAM, false);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out[0], '\n');
    // Pasting the prefix and the printed words together must give a file whose replay leaves room
    // 0.
    const std::string appended = write_temp("tas_whole.txt", "0,0,0" + r.out);
    const Outcome check = run("replay --json '" + appended + "'");
    EXPECT_NE(check.out.find("{\"type\":\"split\",\"room\":1,"), std::string::npos) << check.out;
}

TEST(Cli, SearchTellsAFindFromAFailure) {
    // The default node limit is enough to find the top exit of room 0 within 300 frames.
    const Outcome found = run("search --frames 300", TAS_PROGRAM);
    ASSERT_EQ(found.status, 0) << found.out;
    EXPECT_NE(found.out.find("room 0, the top exit: found in "), std::string::npos) << found.out;

    // Too few states to leave the room: status 1, and no length claimed.
    const Outcome failed = run("search --nodes 1", TAS_PROGRAM);
    EXPECT_EQ(failed.status, 1) << failed.out;
    EXPECT_NE(failed.out.find("room 0, the top exit: not found; "), std::string::npos) << failed.out;
    // No "found in" anywhere, so a failed search never reports a route length.
    EXPECT_EQ(failed.out.find("found in"), std::string::npos) << failed.out;
    EXPECT_NE(failed.out.find("stopped by node limit"), std::string::npos) << failed.out;
}

TEST(Cli, WindowsMeasuresARoomOrSaysTheFileDoesNotPassIt) {
    const std::string climb = std::string("'") + TAS_REPLAY_DIR + "/full_game.txt'";
    const Outcome json = run("windows " + climb + " --room 0 --json", TAS_PROGRAM, false);
    ASSERT_EQ(json.status, 0) << json.out;
    EXPECT_NE(json.out.find("{\"word\":"), std::string::npos) << json.out;
    // The room summary comes after the per-word entries, so rfind picks the last one, and "edges"
    // is looked for only from there on.
    const size_t last = json.out.rfind("{\"room\":0,\"tightest\":");
    ASSERT_NE(last, std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"edges\":", last), std::string::npos) << json.out;

    const Outcome table = run("windows " + climb + " --room 0");
    EXPECT_NE(table.out.find("tightest: "), std::string::npos) << table.out;

    // A file that dies in the room, and a file that never reaches the asked room, both give status
    // 1 with their own reason.
    const Outcome dies = run("windows " + data("room0_death.txt") + " --room 0");
    EXPECT_EQ(dies.status, 1) << dies.out;
    EXPECT_NE(dies.out.find("does not pass room 0 without a death"), std::string::npos) << dies.out;
    const Outcome never = run("windows " + data("room0_exit.txt") + " --room 5");
    EXPECT_EQ(never.status, 1) << never.out;
    EXPECT_NE(never.out.find("never enters room 5"), std::string::npos) << never.out;
}

// What a row says, without the figures that may differ between runs.
std::string rows_without_timing(const std::string& json) {
    std::string out;
    size_t at = 0;
    while ((at = json.find("{\"room\":", at)) != std::string::npos) {
        const size_t end = json.find(",\"searches\":", at);
        if (end == std::string::npos) break;
        out += json.substr(at, end - at) + "\n";
        at = end;
    }
    return out;
}

size_t count_of(const std::string& text, const std::string& what) {
    size_t n = 0;
    // The search resumes one character after each match, so overlapping matches count too.
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// A second run takes every row from the cache, one with other options
// measures again, and a damaged cache is ignored with a warning and
// written anew. Few states, so that it is quick (most searches fail).
TEST(Cli, DifficultyKeepsItsRowsUntilWhatDecidesThemChanges) {
    // The cache is removed first so the first step measures everything and finds nothing cached.
    const std::string cache = testing::TempDir() + "/tas_difficulty_cache.txt";
    remove(cache.c_str());
    const std::string args = "difficulty --rooms 1-2 --nodes 200 --window-nodes 50 --json --cache '" + cache + "'";
    struct Step {
        const char* what;
        const char* more;
        // Damage is written through write_temp under the same name, which lands on the same path
        // as the cache.
        const char* damage;  // written over the cache first, when not null
        // Rooms 1-2 give two rows, so 2 means every row came from the cache.
        size_t cached_rows;
        bool warns;
    } steps[] = {
        {"first run", "", nullptr, 0, false},
        {"nothing changed", "", nullptr, 2, false},
        {"a longer route allowed", " --frames 800", nullptr, 0, false},
        {"a damaged cache", "", "tarnhold-tas difficulty cache 2\n12 garbage\n", 0, true},
        {"written anew", "", nullptr, 2, false},
    };
    std::string first;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.damage != nullptr) write_temp("tas_difficulty_cache.txt", s.damage);
        const Outcome r = run(args + s.more);
        // With only 200 nodes some searches fail, so status 1 is allowed as well as 0.
        EXPECT_LE(r.status, 1) << r.out;
        EXPECT_EQ(count_of(r.out, "\"cached\":true"), s.cached_rows) << r.out;
        EXPECT_EQ(r.out.find("is damaged; ignoring it") != std::string::npos, s.warns) << r.out;
        EXPECT_NE(r.out.find("\"window\":"), std::string::npos) << r.out;
        std::string rows = rows_without_timing(r.out);
        // The cache flag aside, the rows agree with the first run's.
        if (first.empty()) first = rows;
        // Only steps without extra options are compared: the --frames 800 step may measure other
        // answers.
        if (*s.more == '\0') {
            EXPECT_EQ(rows, first);
        }
    }
}

// The measure cut into one command a search, run by GNU parallel two at a
// time round after round (each round the searches the answers so far
// leave open) and merged, gives the table one process gives; answers
// missing or damaged are refused with the unit or line named.
TEST(Cli, DifficultyJobsRunElsewhereMergeIntoTheSameTable) {
    const std::string dir = testing::TempDir() + "/tas_difficulty_jobs";
    // Starts from an empty directory so answers left by an earlier test run cannot count.
    ASSERT_EQ(system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    const std::string options = "difficulty --rooms 1-2 --nodes 200 --window-nodes 50 --no-cache";
    const std::string jobs = dir + "/jobs.txt", answers = dir + "/answers.txt";
    // An empty answers file makes the first merge need every search.
    write_temp("tas_difficulty_jobs/answers.txt", "");
    int rounds = 0;
    // Each round merges the answers so far, writes the searches still open to jobs.txt, and runs
    // them with GNU parallel two at a time, appending to answers.txt. The loop ends when the merge
    // reports 0 searches still needed. The check of 10 rounds stops a merge that never settles.
    for (;; ++rounds) {
        ASSERT_LT(rounds, 10) << "the rounds never end";
        const Outcome next = run(options + " --merge '" + answers + "' --jobs-out '" + jobs + "'");
        ASSERT_EQ(next.status, 0) << next.out;
        if (next.out.find("0 searches still needed") != std::string::npos) break;
        ASSERT_EQ(system(("parallel --will-cite --jobs 2 < '" + jobs + "' >> '" + answers + "'").c_str()), 0);
    }
    EXPECT_GT(rounds, 1) << "a room cleared at no hold takes a round per hold";
    for (const char* format : {"", " --json"}) {
        SCOPED_TRACE(format);
        const Outcome one = run(options + format, TAS_PROGRAM, false);
        const Outcome merged = run(options + format + " --merge '" + answers + "'", TAS_PROGRAM, false);
        EXPECT_EQ(merged.status, one.status);
        // The searches' times aside, line for line.
        const auto answers_only = [](const std::string& out) {
            std::string kept;
            size_t at = 0;
            for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
                std::string line = out.substr(at, end - at);
                const size_t json_time = line.find(",\"seconds\""), table_time = line.find_last_of(' ');
                line = line.substr(0, json_time != std::string::npos ? json_time : table_time);
                kept += line + "\n";
            }
            return kept;
        };
        EXPECT_EQ(answers_only(merged.out), answers_only(one.out));
        // Guards against the comparison passing on two outputs that are both empty.
        EXPECT_NE(one.out.find('2'), std::string::npos) << one.out;
    }
    // The last answer lost, then a line spoiled.
    ASSERT_EQ(system(("head -n -1 '" + answers + "' > '" + dir + "/short.txt'").c_str()), 0);
    const Outcome short_of_one = run(options + " --merge '" + dir + "/short.txt'");
    EXPECT_EQ(short_of_one.status, 2);
    EXPECT_NE(short_of_one.out.find("no answer for"), std::string::npos) << short_of_one.out;
    ASSERT_EQ(system(("sed '3s/found/fond/' '" + answers + "' > '" + dir + "/spoiled.txt'").c_str()), 0);
    const Outcome spoiled = run(options + " --merge '" + dir + "/spoiled.txt'");
    EXPECT_EQ(spoiled.status, 2);
    EXPECT_NE(spoiled.out.find("line 3 of"), std::string::npos) << spoiled.out;
}

// The measure is the same whether its searches run one after another or
// side by side, where a failing phase stops its siblings early. So few
// states per search that some holds fail.
TEST(Cli, DifficultyAnswersTheSameWithOneJobOrTwo) {
    const std::string args = "difficulty --rooms 1-2 --nodes 200 --window-nodes 50 --no-cache --json";
    const Outcome one = run(args, TAS_PROGRAM, false);
    const Outcome two = run(args + " --jobs 2", TAS_PROGRAM, false);
    // Few nodes let some holds fail, so either status is accepted, but both runs must agree.
    ASSERT_TRUE(one.status == 0 || one.status == 1) << one.out;
    EXPECT_EQ(two.status, one.status);
    // Every line up to the counts and times, which depend on the order.
    auto answers = [](const std::string& out) {
        std::string kept;
        size_t at = 0;
        for (size_t end; (end = out.find('\n', at)) != std::string::npos; at = end + 1) {
            const std::string line = out.substr(at, end - at);
            kept += line.substr(0, line.find(",\"searches\"")) + "\n";
        }
        return kept;
    };
    // Two lines of output for the two rooms asked for.
    EXPECT_EQ(std::count(one.out.begin(), one.out.end(), '\n'), 2) << one.out;
    EXPECT_EQ(answers(two.out), answers(one.out));
}

TEST(Cli, ChainChecksTheNewClimbInBothBuilds) {
    // Re-recording only the summit keeps every other part; the written
    // climb is then replayed by both programs.
    const std::string dir = testing::TempDir() + "/chain_climb";
    // Only the rooms folder is copied. full_game.txt is then written into dir by chain itself.
    const std::string copy = "rm -rf '" + dir + "' && mkdir -p '" + dir + "' && cp -r '" TAS_REPLAY_DIR "/rooms' '" + dir + "/'";
    ASSERT_EQ(system(copy.c_str()), 0);
    const Outcome r = run("chain 30 30 --dir '" + dir + "'");
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("in both builds"), std::string::npos) << r.out;
    // The climb that chain wrote must reach the summit when replayed by the anchored program.
    const Outcome anchored = run("replay --expect-summit '" + dir + "/full_game.txt'", TAS_ANCHORED_PROGRAM);
    EXPECT_EQ(anchored.status, 0) << anchored.out;
}

// An anchored program built before the rooms changed would report deaths in
// rooms that are fine. Its replay's map differs from this program's, and
// chain says to build both instead of naming rooms.
TEST(Cli, ChainSaysWhenTheOtherBuildHoldsOtherRooms) {
    const std::string dir = testing::TempDir() + "/chain_stale_sibling";
    // The program is copied into dir so the anchored sibling beside it is the shell script written
    // below.
    const std::string setup = "rm -rf '" + dir + "' && mkdir -p '" + dir + "/replays' && cp '" TAS_PROGRAM "' '" + dir +
                              "/tarnhold-tas' && cp -r '" TAS_REPLAY_DIR "/rooms' '" + dir + "/replays/'";
    ASSERT_EQ(system(setup.c_str()), 0);
    const Outcome own = run("replay --json '" + dir + "/replays/rooms/room_00.txt'");
    // The real program's replay carries a map field, so the script's different map has something
    // to differ from.
    ASSERT_NE(own.out.find("\"map\":\""), std::string::npos) << own.out;
    // The script reports a death in room 16 and a map unlike the real one.
    write_temp("chain_stale_sibling/tarnhold-tas-anchored",
               "#!/bin/sh\n"
               "echo '{\"type\":\"split\",\"room\":16,\"entered\":0,\"frames\":1,\"deaths\":1}'\n"
               "echo '{\"type\":\"total\",\"summit\":true,\"map\":\"0123456789abcdef\"}'\n");
    ASSERT_EQ(system(("chmod +x '" + dir + "/tarnhold-tas-anchored'").c_str()), 0);
    const Outcome r = run("chain 30 30 --dir '" + dir + "/replays'", (dir + "/tarnhold-tas").c_str());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find("tarnhold-tas-anchored was built from other room sources"), std::string::npos) << r.out;
    // Neither the room from the script nor re-record advice may appear: only the advice to build
    // both.
    EXPECT_EQ(r.out.find("room 16"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("re-record"), std::string::npos) << r.out;
}

}  // namespace
