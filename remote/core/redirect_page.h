#pragma once
// The page through which planora-remote opens the user's one-time URL in
// the default browser: the URL goes into a file that only the user can
// read, and the browser is given the file's name, never the URL, which any
// user may read on a command line (/proc/<pid>/cmdline). The page sends the
// browser on at once (a refresh, a script) and offers a link where both are
// off.

#include <string>
#include <string_view>

#include "random_source.h"

namespace planora::remote {

// The redirect page to `url`, which may hold any bytes: each place that
// names it escapes it for that place (an HTML attribute, a JavaScript
// string inside a script element).
std::string RedirectPage(std::string_view url);

// The name of a new redirect file, "remote-<16 hex digits>.html": 64 random
// bits, so that another program cannot name it ahead of us, and a name that
// tells nothing of the URL.
std::string RedirectFileName(RandomSource& random);

}  // namespace planora::remote
