// Small helpers for the subcommands' argument lists.
#ifndef TAS_CLI_H
#define TAS_CLI_H

#include <string>

namespace tas {

// Exit statuses: the run said no (flag not touched, no path found), or the
// command line or a file was wrong.
constexpr int kExitNo = 1;
constexpr int kExitUsage = 2;

// Parses a whole decimal number in [lo, hi]; false on anything else.
bool parse_long(const char* text, long lo, long hi, long* out);
bool parse_double(const char* text, double lo, double hi, double* out);

// Prints "tarnhold-tas <command>: message" and the hint to use --help.
int usage_error(const char* command, const std::string& message);

}  // namespace tas

#endif
