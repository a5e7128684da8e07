// beeper on Linux: the five alert tones through ALSA, then exit code 0.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include "tone_alsa_linux.h"
#include "tone_sequence.h"

namespace {

// beeper never writes to the console. Sound servers' client libraries loaded
// as ALSA plugins may print there on their own, past ALSA's error handler,
// so both output streams go to /dev/null before any of them is loaded.
void SilenceOutputStreams() {
  const int devNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (devNull < 0) return;
  dup2(devNull, STDOUT_FILENO);
  dup2(devNull, STDERR_FILENO);
  if (devNull > STDERR_FILENO) close(devNull);
}

}  // namespace

// Arguments are ignored.
int main() {
  // A sound server's client library, loaded as an ALSA plugin, writes to
  // the server's socket: should the server go away meanwhile, that write
  // fails the tone as any error does, rather than killing beeper with
  // SIGPIPE. beeper links nothing of the scheduler's: the one call is here.
  std::signal(SIGPIPE, SIG_IGN);
  SilenceOutputStreams();
  beeper::AlsaToneOutput output;
  beeper::PlayAlert(output);
  return 0;
}
