#include "broken_pipe_posix.h"

#include <signal.h>

namespace planora {

void IgnoreBrokenPipe() noexcept {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

}  // namespace planora
