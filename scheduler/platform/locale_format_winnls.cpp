#include "locale_format_winnls.h"

#include <optional>
#include <string_view>
#include <vector>

namespace planora {

namespace {

// One piece of a date picture: a field such as "dd", or literal text.
struct Piece {
  char field = 0;  // 'd', 'M', 'y', or 0 for literal text
  int count = 0;   // how many times the letter stands
  std::string text;
};

// Cuts a picture into fields and literal text. Letters other than d, M and y
// (the era "g") count as literal text, like everything else that is not a
// field; an unquoted "/" becomes `dateSeparator` (itself when that is empty).
std::vector<Piece> Pieces(std::string_view picture, std::string_view dateSeparator) {
  std::vector<Piece> pieces;
  const auto addText = [&](std::string_view text) {
    if (pieces.empty() || pieces.back().field != 0) pieces.push_back(Piece{});
    pieces.back().text += text;
  };
  for (std::size_t at = 0; at < picture.size();) {
    const char c = picture[at];
    if (c == 'd' || c == 'M' || c == 'y') {
      std::size_t end = at;
      while (end < picture.size() && picture[end] == c) ++end;
      pieces.push_back(Piece{c, static_cast<int>(end - at), {}});
      at = end;
    } else if (c == '\'') {
      // Quoted text, in which two quotes stand for one; an unclosed quote
      // runs to the end.
      ++at;
      std::string quoted;
      while (at < picture.size()) {
        if (picture[at] != '\'') {
          quoted += picture[at++];
        } else if (at + 1 < picture.size() && picture[at + 1] == '\'') {
          quoted += '\'';
          at += 2;
        } else {
          ++at;
          break;
        }
      }
      addText(quoted);
    } else if (c == '/') {
      addText(dateSeparator.empty() ? "/" : dateSeparator);
      ++at;
    } else {
      addText(picture.substr(at, 1));
      ++at;
    }
  }
  return pieces;
}

// `format` with the short date of `picture`.
std::optional<TimeFormat> WithShortDate(std::string_view picture, std::string_view dateSeparator, TimeFormat format) {
  const std::vector<Piece> pieces = Pieces(picture, dateSeparator);
  std::vector<const Piece*> fields;
  std::optional<std::string> separator;
  for (const Piece& piece : pieces) {
    if (piece.field != 0) {
      fields.push_back(&piece);
    } else if (fields.size() == 1) {
      separator = piece.text;
    }
  }
  if (fields.size() != 3 || !separator || separator->empty()) return std::nullopt;

  format.dateSeparator = *separator;
  std::string order;
  for (const Piece* field : fields) {
    if (order.find(field->field) != std::string::npos) return std::nullopt;
    order += field->field;
    switch (field->field) {
      case 'd':
        if (field->count > 2) return std::nullopt;  // ddd, dddd: day names
        format.dayLeadingZero = field->count == 2;
        break;
      case 'M':
        if (field->count > 2) return std::nullopt;  // MMM, MMMM: month names
        format.monthLeadingZero = field->count == 2;
        break;
      default:
        format.fourDigitYear = field->count > 2;
        break;
    }
  }
  const std::optional<DateOrder> orderFound = DateOrderFromFields(order);
  if (!orderFound) return std::nullopt;
  format.dateOrder = *orderFound;
  return format;
}

}  // namespace

TimeFormat TimeFormatFromLocaleInfo(const LocaleInfoTexts& texts) {
  TimeFormat format;
  if (!texts.hourLeadingZero.empty()) format.hourLeadingZero = texts.hourLeadingZero == "1";
  if (!texts.timeSeparator.empty()) format.timeSeparator = texts.timeSeparator;
  format.twelveHour = texts.clock == "0";
  format.amText = texts.amText;
  format.pmText = texts.pmText;
  format.markerBeforeTime = texts.markerPosition == "1";

  if (const std::optional<TimeFormat> withDate = WithShortDate(texts.shortDate, texts.dateSeparator, format)) {
    format = *withDate;
  }
  return format;
}

}  // namespace planora
