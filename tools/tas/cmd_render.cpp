#include <stdio.h>

#include "cli.h"
#include "commands.h"

namespace tas {

int cmd_render(int, char**) {
    fprintf(stderr, "tarnhold-tas render: not built yet\n");
    return kExitUsage;
}

int cmd_atlas(int, char**) {
    fprintf(stderr, "tarnhold-tas atlas: not built yet\n");
    return kExitUsage;
}

}  // namespace tas
