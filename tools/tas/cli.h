// The subcommands' argument lists: one option table parser, so every
// command answers --help and reports a bad argument the same way.
#ifndef TAS_CLI_H
#define TAS_CLI_H

#include <functional>
#include <string>
#include <vector>

namespace tas {

// Exit statuses: the run said no (flag not touched, no path found), or the
// command line or a file was wrong.
constexpr int kExitNo = 1;
constexpr int kExitUsage = 2;

// Parses a whole decimal number in [lo, hi]; false on anything else.
bool parse_long(const char* text, long lo, long hi, long* out);
bool parse_double(const char* text, double lo, double hi, double* out);

// Whether the path names a directory that exists.
bool is_directory(const char* path);

// Prints "tarnhold-tas <command>: message" and the hint to use --help.
int usage_error(const char* command, const std::string& message);

// Prints "tarnhold-tas <command>: message" for a failure that is not the
// command line's (a file, a state), and returns the status to exit with.
int command_error(const char* command, const std::string& message, int status = kExitUsage);

// A command's options and its plain arguments. --help and -h print the
// command's help text.
class OptionTable {
public:
    OptionTable(const char* command, const char* help) : command_(command), help_(help) {}

    void flag(const char* name, bool* out);
    // A whole number in [lo, hi]: "NAME needs a whole number from LO to HI".
    void whole(const char* name, long lo, long hi, long* out);
    void whole(const char* name, long lo, long hi, int* out);
    // Any number in [lo, hi].
    void number(const char* name, double lo, double hi, double* out);
    // An option with a value that `take` reads; false prints `error`.
    void value(const char* name, const std::string& error, std::function<bool(const char*)> take);
    // Up to `most` plain arguments; more print `too_many`.
    void arguments(size_t most, const char* too_many);
    // What an unknown word is called in the error ("option" by default).
    void unknown_word(const char* word) { unknown_ = word; }

    // -1 to go on, otherwise the status to exit with (0 after --help).
    int parse(int argc, char** argv);
    const std::vector<const char*>& plain() const { return plain_; }

private:
    struct Entry {
        const char* name;
        bool takes_value;
        std::string error;
        std::function<bool(const char*)> take;
    };
    const char* command_;
    const char* help_;
    const char* unknown_ = "option";
    std::vector<Entry> entries_;
    size_t most_plain_ = 0;
    const char* too_many_ = "";
    std::vector<const char*> plain_;
};

}  // namespace tas

#endif
