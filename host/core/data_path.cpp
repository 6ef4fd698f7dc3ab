#include "data_path.h"

#include <stdio.h>

#include "facts/outside_names.h"

void data_path(const char* file_name, char out[kDataPathSize]) {
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    snprintf(out, kDataPathSize, "%s%c%s", kDataDirectory, separator, file_name ? file_name : "");
}
