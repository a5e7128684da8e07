// store_new_schedule REGISTRY: saves a fresh window's schedule (every slot
// disarmed, the design values) into the registry file REGISTRY and the notes
// into the working folder, as a first "Salva" does, so that a planora started
// there has a schedule to load. The phone page's browser tests start from it.
#include <cstdio>
#include <exception>

#include "locale_format.h"
#include "registry_sqlite.h"
#include "schedule_samples.h"
#include "text_files.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: store_new_schedule REGISTRY\n", stderr);
    return 2;
  }
  try {
    planora::SqliteRegistry registry(argv[1]);
    planora::DiskTextFiles files;
    planora::test::SaveWithNotes(planora::Schedule(), "", registry, files, planora::ReadLocaleTimeFormat("C"));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "store_new_schedule: %s\n", error.what());
    return 1;
  }
  return 0;
}
