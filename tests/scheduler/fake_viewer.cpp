// Stands in for the viewer and for "spegni": appends one line to the file
// named by PLANORA_FAKE_LOG with the moment it started (ns since the epoch),
// its pid, the name it was started by and each argument in brackets.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

int main(int argc, char** argv) {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const char* log = std::getenv("PLANORA_FAKE_LOG");
  if (log == nullptr) return 2;

  std::string name = argv[0];
  if (const auto slash = name.rfind('/'); slash != std::string::npos) name.erase(0, slash + 1);
  std::string line = std::to_string(static_cast<long long>(now.tv_sec) * 1'000'000'000LL + now.tv_nsec) + " " +
                     std::to_string(getpid()) + " " + name;
  for (int i = 1; i < argc; ++i) line += std::string(" [") + argv[i] + "]";
  line += "\n";

  // One append of the whole line, so that lines of processes started together never mix.
  std::FILE* out = std::fopen(log, "a");
  if (out == nullptr) return 3;
  std::fwrite(line.data(), 1, line.size(), out);
  std::fclose(out);
  return 0;
}
