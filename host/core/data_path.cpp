#include "data_path.h"

#include <stdio.h>

#include "facts/outside_names.h"

void data_path(const char* file_name, char out[kDataPathSize]) {
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
#ifdef TORVANE_INSTALLED_DATA_DIR
    // An installed program reads the system's copy wherever it is started.
    const char* directory = TORVANE_INSTALLED_DATA_DIR;
#else
    const char* directory = kDataDirectory;
#endif
    snprintf(out, kDataPathSize, "%s%c%s", directory, separator, file_name ? file_name : "");
}
