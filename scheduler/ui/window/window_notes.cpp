#include "window_notes.h"

#include <utility>

namespace planora {

std::string WindowNotes::Bytes() {
  if (loaded_ && !view_.NotesModified()) {
    encoding_ = loadedEncoding_;
    return *loaded_;
  }
  if (texts_ == ViewTexts::FileBytes) return view_.Notes();
  EncodedText encoded = EncodeText(view_.Notes(), encoding_);
  encoding_ = encoded.encoding;
  return std::move(encoded.bytes);
}

void WindowNotes::Loaded(const std::string& bytes) {
  loadedEncoding_ = EncodingOf(bytes);
  encoding_ = loadedEncoding_;
  view_.SetNotes(texts_ == ViewTexts::FileBytes ? bytes : DecodeText(bytes, loadedEncoding_));
  loaded_ = bytes;
  savedText_.reset();
}

bool WindowNotes::Unchanged() {
  if (!view_.NotesModified()) return true;
  return savedText_ && view_.Notes() == *savedText_;
}

void WindowNotes::Saved() {
  if (view_.NotesModified()) savedText_ = view_.Notes();
}

}  // namespace planora
