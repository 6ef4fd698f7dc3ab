/*
 * Shared command-line plumbing for the subcommands: number parsers with inclusive bounds, the two
 * error printers, and OptionTable. A command registers its options with flag, whole, number or
 * value. Each option is stored as an Entry whose callback writes straight into the caller's
 * variable. The command then calls parse once, which walks argv, hands each option's value to its
 * callback and keeps the remaining words for plain().
 */
#include "cli.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

namespace tas {

bool is_directory(const char* path) {
    struct stat st;
    // An empty path fails before stat is called, and a path that exists but is not a directory
    // fails on S_ISDIR.
    return path[0] != '\0' && stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

bool parse_long(const char* text, long lo, long hi, long* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    // errno is cleared first because strtol only sets it on overflow.
    const long v = strtol(text, &end, 10);
    // *end must be the terminator, so "12abc" or "12 " fails. With lo 1 and hi 60, "61" parses but
    // is out of range, so false is returned and *out is left untouched.
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool parse_double(const char* text, double lo, double hi, double* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const double v = strtod(text, &end);
    // The range test is negated rather than written as v < lo || v > hi so that a NaN, which fails
    // every comparison, is rejected too.
    if (errno != 0 || *end != '\0' || !(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

int usage_error(const char* command, const std::string& message) {
    fprintf(stderr, "tarnhold-tas %s: %s\n", command, message.c_str());
    fprintf(stderr, "Try 'tarnhold-tas %s --help'.\n", command);
    return kExitUsage;
}

int command_error(const char* command, const std::string& message, int status) {
    fprintf(stderr, "tarnhold-tas %s: %s\n", command, message.c_str());
    return status;
}

void OptionTable::flag(const char* name, bool* out) {
    // A flag takes no value: its callback ignores the argument and always succeeds, so its error
    // text is never printed.
    entries_.push_back(Entry{name, false, "", [out](const char*) {
                                 *out = true;
                                 return true;
                             }});
}

void OptionTable::whole(const char* name, long lo, long hi, long* out) {
    value(name, std::string(name) + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
          [lo, hi, out](const char* text) { return parse_long(text, lo, hi, out); });
}

void OptionTable::whole(const char* name, long lo, long hi, int* out) {
    value(name, std::string(name) + " needs a whole number from " + std::to_string(lo) + " to " + std::to_string(hi),
          [lo, hi, out](const char* text) {
              long n = 0;
              // The value is parsed as a long with the same bounds, so the cast keeps the number
              // whenever lo and hi fit an int.
              if (!parse_long(text, lo, hi, &n)) return false;
              *out = static_cast<int>(n);
              return true;
          });
}

void OptionTable::number(const char* name, double lo, double hi, double* out) {
    char range[64];
    // %g keeps the bounds short in the message, so 0.0 and 1000.0 print as "0" and "1000".
    snprintf(range, sizeof range, " needs a number from %g to %g", lo, hi);
    value(name, std::string(name) + range,
          [lo, hi, out](const char* text) { return parse_double(text, lo, hi, out); });
}

void OptionTable::value(const char* name, const std::string& error, std::function<bool(const char*)> take) {
    entries_.push_back(Entry{name, true, error, std::move(take)});
}

void OptionTable::arguments(size_t most, const char* too_many) {
    most_plain_ = most;
    too_many_ = too_many;
}

int OptionTable::parse(int argc, char** argv) {
    for (int i = 0; i < argc; ++i) {
        const char* a = argv[i];
        if (strcmp(a, "--help") == 0 || strcmp(a, "-h") == 0) {
            fputs(help_, stdout);
            return 0;
        }
        const Entry* entry = nullptr;
        for (const Entry& e : entries_)
            if (strcmp(a, e.name) == 0) entry = &e;
        if (entry != nullptr) {
            const char* v = nullptr;
            if (entry->takes_value) {
                // A value option given as the last word has nothing to read, and this is reported
                // with that option's own error text.
                if (i + 1 >= argc) return usage_error(command_, entry->error);
                v = argv[++i];
            }
            if (!entry->take(v)) return usage_error(command_, entry->error);
        } else if ((a[0] == '-' && a[1] != '\0') || most_plain_ == 0) {
            return usage_error(command_, std::string("unknown ") + unknown_ + " '" + a + "'");
        } else if (plain_.size() == most_plain_) {
            return usage_error(command_, too_many_);
        } else {
            plain_.push_back(a);
        }
    }
    // -1 tells the caller to go on, and plain() now holds the kept words in their order.
    return -1;
}

}  // namespace tas
