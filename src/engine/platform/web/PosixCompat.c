// POSIX calls emscripten's C library leaves out. A page has no signal
// stacks to switch to (WebAssembly traps end in a JavaScript exception, not
// a signal), so asking for one fails as on a system without them.
#include <errno.h>
#include <signal.h>

int sigaltstack(const stack_t* ss, stack_t* old) {
  (void)ss;
  if (old) {
    old->ss_sp = 0;
    old->ss_size = 0;
    old->ss_flags = SS_DISABLE;
  }
  errno = ENOSYS;
  return -1;
}
