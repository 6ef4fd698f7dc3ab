#include "cli.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>

namespace tas {

bool parse_long(const char* text, long lo, long hi, long* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const long v = strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
    *out = v;
    return true;
}

bool parse_double(const char* text, double lo, double hi, double* out) {
    if (text == nullptr || *text == '\0') return false;
    errno = 0;
    char* end = nullptr;
    const double v = strtod(text, &end);
    if (errno != 0 || *end != '\0' || !(v >= lo && v <= hi)) return false;
    *out = v;
    return true;
}

int usage_error(const char* command, const std::string& message) {
    fprintf(stderr, "tarnhold-tas %s: %s\n", command, message.c_str());
    fprintf(stderr, "Try 'tarnhold-tas %s --help'.\n", command);
    return kExitUsage;
}

}  // namespace tas
