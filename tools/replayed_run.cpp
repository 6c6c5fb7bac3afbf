/*
 * Turns a demo letter into the matching replay_program instantiation, owned by the caller.
 */
#include "tools/replayed_run.h"

#include "demo_a/demo_a.h"
#include "demo_b/demo_b.h"
#include "tools/replay_program.h"

std::unique_ptr<replayed_run> replay_run(char demo, int clock, const key_script& keys, bool keep_states) {
    // Any letter other than 'b' falls through to demo_a.
    if (demo == 'b') return replay_program<demo_b>(clock, keys, keep_states);
    return replay_program<demo_a>(clock, keys, keep_states);
}
