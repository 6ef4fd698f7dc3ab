// Error lines: every program's warnings and errors go to standard error
// through this one function, whatever else the program links.
#ifndef TORVANE_LOG_H
#define TORVANE_LOG_H

// Writes to standard error.
void log_error(const char* format, ...) __attribute__((format(printf, 1, 2)));

#endif
