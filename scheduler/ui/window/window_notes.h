#pragma once
// The notes (memo.txt) between the file and the notes box: the bytes the last
// load read and their encoding, the encoding that edited notes are written
// in, and what the last save wrote of an edited box. Notes the user has not
// touched are written back byte for byte as they were read: the box's text
// need not give them back (the box turns a paragraph separator into a line
// break).

#include <optional>
#include <string>

#include "text_encoding.h"
#include "window_view.h"

namespace planora {

// How the notes and the channel list reach the view: decoded into UTF-8 (a
// Unicode toolkit), or as the side files' bytes (the ANSI controls of a
// Windows front end, which show them in the system's code page).
enum class ViewTexts { Utf8, FileBytes };

class WindowNotes {
 public:
  WindowNotes(WindowView& view, ViewTexts texts) : view_(view), texts_(texts) {}

  // memo.txt's bytes for a save: as loaded while the box is untouched, else
  // the box's text in the file's encoding.
  std::string Bytes();
  // A load read `bytes` from memo.txt: the box shows them.
  void Loaded(const std::string& bytes);
  // Untouched since the load, or edited but saved since as they stand.
  bool Unchanged();
  // After a save: what the notes box holds is in memo.txt now.
  void Saved();

 private:
  WindowView& view_;
  ViewTexts texts_;
  // memo.txt as the last load read it (line rules applied), and its
  // encoding: while the notes box is untouched since then, a save writes
  // these bytes.
  std::optional<std::string> loaded_;
  TextEncoding loadedEncoding_ = TextEncoding::Utf8;
  // The encoding in which edited notes are written: the loaded file's,
  // until a character that Windows-1252 cannot hold makes the file UTF-8.
  TextEncoding encoding_ = TextEncoding::Utf8;
  // The notes box's text as the last save wrote it after an edit: the box
  // stays "modified", but what it holds is in memo.txt already.
  std::optional<std::string> savedText_;
};

}  // namespace planora
