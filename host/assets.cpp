#include "assets.h"

#include <stdio.h>

void data_path(const char* file_name, char out[4096]) {
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    snprintf(out, kDataPathSize, "data%c%s", separator, file_name);
}
