/*
 * Wraps the history's escaped form of a text in single quotes.
 */
#include "quoted_input.h"

#include "history.h"

namespace planora {

std::string QuotedInput(std::string_view text) { return "'" + EscapeControls(text) + "'"; }

}  // namespace planora
