/*
 * Builds GameAnswers over the shipped mountain map and tile flag table.
 */
#include "answers.h"

#include "map_data.h"

GameAnswers::GameAnswers() : map(kMountainMap), flags(tile_flag_table) {}
