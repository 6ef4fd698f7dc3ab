// The subcommands of tarnhold-tas; each takes its own arguments after the
// command word and returns the exit status.
#ifndef TAS_COMMANDS_H
#define TAS_COMMANDS_H

namespace tas {

int cmd_replay(int argc, char** argv);
int cmd_search(int argc, char** argv);
int cmd_render(int argc, char** argv);
int cmd_atlas(int argc, char** argv);
int cmd_difficulty(int argc, char** argv);
int cmd_chain(int argc, char** argv);
int cmd_probe(int argc, char** argv);
int cmd_windows(int argc, char** argv);

}  // namespace tas

#endif
