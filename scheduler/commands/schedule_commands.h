#pragma once
// planora's command line: see and set the schedule from a terminal or a
// script. The running copy answers --list and --set against its window
// (running_window_answer.h, in the window logic); with no copy running they
// go to the store itself. Free of any toolkit and of the OS: the clients
// (command_line.h) only carry the bytes between the caller and the window.
//
//   planora --list [--json]
//   planora --set SLOT FIELD=VALUE...
//   planora --help | --version
//
// Its parts, one header each, all of them here for a caller that wants the
// whole command line:
//   command_wire.h       the request and the answer as they travel
//   command_arguments.h  the arguments read, the --set fields checked, the usage
//   schedule_listing.h   the --list text and the overlapping recordings
//   schedule_json.h      --list --json
//   store_answer.h       the answers from the store

#include "command_arguments.h"
#include "command_wire.h"
#include "schedule_json.h"
#include "schedule_listing.h"
#include "store_answer.h"
