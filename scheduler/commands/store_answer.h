#pragma once
// The command line's answers with no copy running (the caller holds the
// single-copy lock): --list and --set against the store itself.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "clock.h"
#include "command_wire.h"
#include "history.h"
#include "store.h"
#include "time_format.h"

namespace planora {

// --list and --set against the store. The schedule is loaded from `registry`
// alone: memo.txt and canali.txt belong to the working folder of the copy
// that runs, not to the caller's, so they are neither read nor written.
// --set saves only when every field is good, and writes the times in the
// form of the times already stored; it refuses when the load fails (a store
// that cannot be read, times that do not read under `format`) and when that
// form is not one that `format`'s locale writes.
CommandAnswer AnswerFromStore(Registry& registry, const TimeFormat& format, Clock& clock,
                              const std::vector<std::string>& args);

// AnswerFromStore, with the newest lines of `history` in a --list --json
// (none where it is null), the store's texts read as UTF-8 by `textToUtf8`
// (as they are where it is null; ScheduleJsonFacts::textToUtf8).
CommandAnswer AnswerFromStore(Registry& registry, const TimeFormat& format, Clock& clock,
                              const std::vector<std::string>& args, History* history,
                              std::function<std::string(std::string_view)> textToUtf8 = nullptr);

}  // namespace planora
