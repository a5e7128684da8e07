/*
 * Narrows the path's native wide text through NarrowFrom, with CP_ACP.
 */
#include "path_text_win32.h"

#include "wide_text_win32.h"

namespace planora::remote {

std::string PathText(const std::filesystem::path& path) { return NarrowFrom(path.native(), CP_ACP); }

}  // namespace planora::remote
