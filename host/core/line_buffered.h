// Every program's first step: standard output and standard error go out a
// line at a time, so a log redirected to a file or a pipe shows each line
// when it is printed rather than at exit.
#ifndef TORVANE_LINE_BUFFERED_H
#define TORVANE_LINE_BUFFERED_H

#include <stdio.h>

inline void line_buffered_logs() {
    setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    setvbuf(stderr, nullptr, _IOLBF, BUFSIZ);
}

#endif
