// The line rules of memo.txt and canali.txt, and the encodings of both files.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "line_text.h"
#include "text_encoding.h"

namespace planora::fuzz {
namespace {

void CheckNotes(std::string_view bytes) {
  const std::string notes = NotesText(bytes);
  PLANORA_FUZZ_CHECK(NotesText(notes) == notes);
  PLANORA_FUZZ_CHECK(notes.find('\0') == std::string::npos);
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (notes[i] == '\r') PLANORA_FUZZ_CHECK(i + 1 < notes.size() && notes[i + 1] == '\n');
    if (notes[i] == '\n') PLANORA_FUZZ_CHECK(i > 0 && notes[i - 1] == '\r');
  }
  // The notes hold the same lines as the bytes they came from.
  PLANORA_FUZZ_CHECK(SplitLines(notes) == SplitLines(bytes));
}

void CheckLines(std::string_view bytes) {
  for (const std::string& line : SplitLines(bytes)) {
    PLANORA_FUZZ_CHECK(line.find_first_of(std::string_view("\r\n\0", 3)) == std::string::npos);
  }
}

void CheckEncoding(std::string_view bytes) {
  const TextEncoding encoding = EncodingOf(bytes);
  PLANORA_FUZZ_CHECK((encoding == TextEncoding::Windows1252) != IsUtf8(bytes));
  const std::string text = DecodeText(bytes, encoding);
  PLANORA_FUZZ_CHECK(IsUtf8(text));
  // A file read and written again unedited keeps its bytes and its encoding.
  const EncodedText again = EncodeText(text, encoding);
  PLANORA_FUZZ_CHECK(again.bytes == bytes);
  PLANORA_FUZZ_CHECK(again.encoding == encoding);

  // Every byte is a Windows-1252 character, and comes back.
  const std::string fromAnsi = Windows1252ToUtf8(bytes);
  PLANORA_FUZZ_CHECK(IsUtf8(fromAnsi));
  const std::optional<std::string> ansi = Utf8ToWindows1252(fromAnsi);
  PLANORA_FUZZ_CHECK(ansi && *ansi == bytes);

  // UTF-8 text saved where the file was Windows-1252: in the code page when
  // it can hold the text, else as UTF-8; either way it reads back the same.
  if (encoding != TextEncoding::Windows1252) {
    const EncodedText saved = EncodeText(text, TextEncoding::Windows1252);
    PLANORA_FUZZ_CHECK(saved.encoding == TextEncoding::Windows1252 || saved.encoding == TextEncoding::Utf8);
    PLANORA_FUZZ_CHECK(DecodeText(saved.bytes, saved.encoding) == text);
  }
}

}  // namespace
}  // namespace planora::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace planora::fuzz;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  CheckNotes(bytes);
  CheckLines(bytes);
  CheckEncoding(bytes);
  return 0;
}
