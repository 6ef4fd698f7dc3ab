/*
 * Passes printf-style arguments to standard error, adding no newline or prefix.
 */
#include "log.h"

#include <stdarg.h>
#include <stdio.h>

void log_error(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(stderr, format, args);
    va_end(args);
}
