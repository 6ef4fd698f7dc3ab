// Where the programs find their data files: the data directory beside the
// working directory.
#ifndef TORVANE_DATA_PATH_H
#define TORVANE_DATA_PATH_H

constexpr int kDataPathSize = 4096;

// "data" (in a build made for installing, the system's data folder) +
// separator + file name, cut to 4095 characters. The separator is
// the backslash where the platform takes it as one, '/' everywhere else.
void data_path(const char* file_name, char out[kDataPathSize]);

#endif
