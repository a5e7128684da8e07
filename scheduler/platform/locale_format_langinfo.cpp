#include "locale_format_langinfo.h"

#include <cctype>
#include <optional>
#include <string_view>
#include <vector>

#include "ascii_text.h"

namespace planora {

namespace {

// One piece of a strftime format: a conversion such as %-I, or literal text.
struct Piece {
  char conversion = 0;  // 0 for literal text
  char flag = 0;        // '-', '_', '0' or 0: how the number is padded
  std::string text;     // the literal text
};

bool IsAllBlank(std::string_view text) {
  for (const char c : text) {
    if (!std::isspace(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

void AddText(std::vector<Piece>& pieces, std::string_view text) {
  if (text.empty()) return;
  if (pieces.empty() || pieces.back().conversion != 0) pieces.push_back(Piece{});
  pieces.back().text += text;
}

// Cuts `format` into pieces, expanding the shorthands. %r stands for
// `ampmFormat`, which is expanded once more but never into itself.
std::optional<std::vector<Piece>> Pieces(std::string_view format, std::string_view ampmFormat, bool expandAmPm = true) {
  std::vector<Piece> pieces;
  for (std::size_t at = 0; at < format.size();) {
    if (format[at] != '%') {
      const std::size_t end = format.find('%', at);
      const std::size_t length = (end == std::string_view::npos ? format.size() : end) - at;
      AddText(pieces, format.substr(at, length));
      at += length;
      continue;
    }
    ++at;
    char flag = 0;
    while (at < format.size() &&
           (format[at] == '-' || format[at] == '_' || format[at] == '0' || format[at] == '^' || format[at] == '#')) {
      if (format[at] == '-' || format[at] == '_' || format[at] == '0') flag = format[at];
      ++at;
    }
    // The E and O modifiers ask for the locale's alternative digits or era;
    // the numbers keep their meaning, so they are passed over.
    if (at < format.size() && (format[at] == 'E' || format[at] == 'O')) ++at;
    if (at == format.size()) return std::nullopt;
    const char conversion = format[at++];

    std::string_view expansion;
    switch (conversion) {
      case '%':
        AddText(pieces, "%");
        continue;
      case 'T':
        expansion = "%H:%M:%S";
        break;
      case 'R':
        expansion = "%H:%M";
        break;
      case 'D':
        expansion = "%m/%d/%y";
        break;
      case 'F':
        expansion = "%Y-%m-%d";
        break;
      case 'r':
        if (!expandAmPm) return std::nullopt;
        expansion = ampmFormat;
        break;
      default:
        pieces.push_back(Piece{conversion, flag, {}});
        continue;
    }
    const std::optional<std::vector<Piece>> inner = Pieces(expansion, {}, false);
    if (!inner) return std::nullopt;
    for (const Piece& piece : *inner) {
      if (piece.conversion == 0) {
        AddText(pieces, piece.text);
      } else {
        pieces.push_back(piece);
      }
    }
  }
  return pieces;
}

// Whether a number is written with a leading zero: the plain conversion says
// so for %H %I %d %m (zero-padded) and not for %k %l %e (blank-padded); a
// flag overrides it.
bool LeadingZero(const Piece& piece, bool zeroPadded) {
  if (piece.flag == '0') return true;
  if (piece.flag == '-' || piece.flag == '_') return false;
  return zeroPadded;
}

// A cursor over the pieces of one format.
class Reader {
 public:
  explicit Reader(const std::vector<Piece>& pieces) : pieces_(pieces) {}
  bool AtEnd() const { return at_ == pieces_.size(); }
  const Piece* Peek() const { return AtEnd() ? nullptr : &pieces_[at_]; }
  const Piece* TakeConversion(std::string_view oneOf) {
    const Piece* piece = Peek();
    if (piece == nullptr || piece->conversion == 0 || oneOf.find(piece->conversion) == std::string_view::npos) {
      return nullptr;
    }
    ++at_;
    return piece;
  }
  std::optional<std::string> TakeText() {
    const Piece* piece = Peek();
    if (piece == nullptr || piece->conversion != 0) return std::nullopt;
    ++at_;
    return piece->text;
  }
  void SkipBlankText() {
    const Piece* piece = Peek();
    if (piece != nullptr && piece->conversion == 0 && IsAllBlank(piece->text)) ++at_;
  }

 private:
  const std::vector<Piece>& pieces_;
  std::size_t at_ = 0;
};

struct TimeLayout {
  bool hourLeadingZero = true;
  bool twelveHour = false;
  std::string separator;
  bool markerBeforeTime = false;
  bool lowerCaseMarker = false;  // %P: the AM/PM text in small letters
};

// [%p] hour sep %M [sep %S] [%p], blanks allowed next to the mark.
std::optional<TimeLayout> ReadTimeLayout(const std::vector<Piece>& pieces) {
  Reader reader(pieces);
  TimeLayout layout;
  bool hasMarker = false;
  if (const Piece* marker = reader.TakeConversion("pP")) {
    hasMarker = true;
    layout.markerBeforeTime = true;
    layout.lowerCaseMarker = marker->conversion == 'P';
    reader.SkipBlankText();
  }

  const Piece* hour = reader.TakeConversion("HkIl");
  if (hour == nullptr) return std::nullopt;
  layout.twelveHour = hour->conversion == 'I' || hour->conversion == 'l';
  layout.hourLeadingZero = LeadingZero(*hour, hour->conversion == 'H' || hour->conversion == 'I');

  const std::optional<std::string> separator = reader.TakeText();
  if (!separator || separator->empty()) return std::nullopt;
  layout.separator = *separator;
  if (reader.TakeConversion("M") == nullptr) return std::nullopt;

  const Piece* next = reader.Peek();
  if (next != nullptr && next->conversion == 0 && next->text == layout.separator) {
    reader.TakeText();
    if (reader.TakeConversion("S") == nullptr) return std::nullopt;
  }

  if (!hasMarker) {
    reader.SkipBlankText();
    if (const Piece* marker = reader.TakeConversion("pP")) {
      layout.lowerCaseMarker = marker->conversion == 'P';
    }
  }
  if (!reader.AtEnd()) return std::nullopt;
  return layout;
}

// Three fields, day, month and year, in one of the three orders, one separator.
// `format` with the short date that `pieces` give it.
std::optional<TimeFormat> WithShortDate(const std::vector<Piece>& pieces, TimeFormat format) {
  Reader reader(pieces);
  std::string fields;  // 'd', 'm', 'y' in the order met
  for (int field = 0; field < 3; ++field) {
    if (field > 0) {
      const std::optional<std::string> separator = reader.TakeText();
      if (!separator || separator->empty()) return std::nullopt;
      if (field == 1) format.dateSeparator = *separator;
      if (*separator != format.dateSeparator) return std::nullopt;
    }
    const Piece* piece = reader.TakeConversion("demYy");
    if (piece == nullptr) return std::nullopt;
    switch (piece->conversion) {
      case 'd':
      case 'e':
        fields += 'd';
        format.dayLeadingZero = LeadingZero(*piece, piece->conversion == 'd');
        break;
      case 'm':
        fields += 'm';
        format.monthLeadingZero = LeadingZero(*piece, true);
        break;
      default:
        fields += 'y';
        format.fourDigitYear = piece->conversion == 'Y';
        break;
    }
  }
  if (!reader.AtEnd()) return std::nullopt;
  const std::optional<DateOrder> order = DateOrderFromFields(fields);
  if (!order) return std::nullopt;
  format.dateOrder = *order;
  return format;
}

}  // namespace

TimeFormat TimeFormatFromLangInfo(const LangInfoTimeTexts& texts) {
  TimeFormat format;
  format.amText = texts.amText;
  format.pmText = texts.pmText;

  // A 12-hour locale names %r (or %I itself) in T_FMT; %r stands for
  // T_FMT_AMPM, so expanding it reads the 12-hour layout.
  const std::optional<std::vector<Piece>> timePieces = Pieces(texts.timeFormat, texts.timeFormatAmPm);
  if (const std::optional<TimeLayout> time = timePieces ? ReadTimeLayout(*timePieces) : std::nullopt) {
    format.hourLeadingZero = time->hourLeadingZero;
    format.twelveHour = time->twelveHour;
    format.timeSeparator = time->separator;
    format.markerBeforeTime = time->markerBeforeTime;
    if (time->lowerCaseMarker) {
      format.amText = AsciiLowered(format.amText);
      format.pmText = AsciiLowered(format.pmText);
    }
  }

  const std::optional<std::vector<Piece>> datePieces = Pieces(texts.dateFormat, {}, false);
  if (const std::optional<TimeFormat> withDate = datePieces ? WithShortDate(*datePieces, format) : std::nullopt) {
    format = *withDate;
  }
  return format;
}

}  // namespace planora
