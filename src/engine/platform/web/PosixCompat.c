// POSIX calls emscripten's C library leaves out. A page is never sent a
// signal (a WebAssembly trap ends in a JavaScript exception instead), so an
// alternate signal stack is accepted and remembered but never switched to,
// as emscripten's sigaction accepts handlers that never run.
#include <signal.h>
#include <stddef.h>

static stack_t current = {.ss_sp = NULL, .ss_flags = SS_DISABLE, .ss_size = 0};

int sigaltstack(const stack_t* ss, stack_t* old) {
  if (old) *old = current;
  if (ss) current = *ss;
  return 0;
}
