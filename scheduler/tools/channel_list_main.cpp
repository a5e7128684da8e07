// planora-channel-list: prints the built-in channel list (what the channel
// boxes offer before canali.txt is read), one entry a line, each ending in
// CR LF: the sample canali.txt that the packages ship.
//
// It needs nothing but the slot tables, so that a cross build can compile it
// for the build machine and run it there (see cmake/channel_list.cmake).

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

#include "schedule.h"

int main() {
#ifdef SIGPIPE
  // Into a pipe whose reader has gone, the write fails and says so (exit
  // status 1). Compiled alone, it calls the C library itself.
  std::signal(SIGPIPE, SIG_IGN);
#endif
  std::string text;
  for (std::string_view channel : planora::kBuiltInChannels) {
    text.append(channel);
    text.append("\r\n");
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fputs("planora-channel-list: cannot write the channel list\n", stderr);
    return 1;
  }
  return 0;
}
