// A page cannot walk its own native stack (WebAssembly keeps it from the
// program), so the browser build's crash reports carry no frames: backtrace
// finds none and there is nothing to print. The browser's console shows the
// JavaScript side of a trap instead.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

static inline int backtrace(void** frames, int size) {
  (void)frames;
  (void)size;
  return 0;
}

static inline void backtrace_symbols_fd(void* const* frames, int size, int fd) {
  (void)frames;
  (void)size;
  (void)fd;
}

#ifdef __cplusplus
}
#endif
