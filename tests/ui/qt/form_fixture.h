#pragma once
// The real Form1 in a temporary working folder, with a fake clock, the real
// side files, a real SQLite registry file and a launcher that only records.

#include <gtest/gtest.h>

#include <QDir>
#include <QString>
#include <QTemporaryDir>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "error_box_catcher.h"
#include "fake_clock.h"
#include "qt_scheduler_window.h"
#include "store.h"
#include "text_files.h"

// Readable QStrings in failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace planora::test {

// The side files on disk, counting the writes of each.
class CountingFiles : public TextFiles {
 public:
  bool Exists(const std::string& name) override { return disk_.Exists(name); }
  std::string ReadAll(const std::string& name, std::size_t maxBytes = kReadAllBytes) override {
    return disk_.ReadAll(name, maxBytes);
  }
  void WriteAll(const std::string& name, std::string_view bytes) override {
    ++writes_[name];
    disk_.WriteAll(name, bytes);
  }
  int writes(const std::string& name) const {
    const auto found = writes_.find(name);
    return found == writes_.end() ? 0 : found->second;
  }

 private:
  DiskTextFiles disk_;
  std::map<std::string, int> writes_;
};

class FormTest : public ::testing::Test {
 protected:
  FormTest();
  ~FormTest() override;

  // All 61 stored values at their defaults, but for `values` (by value name).
  void StoreSchedule(const std::map<std::string, std::string>& values = {});
  std::string Stored(const std::string& name);
  void WriteFile(const QString& name, const QByteArray& bytes);

  // The window, created but not shown; Timer1 is stopped so that only the
  // test decides when a tick runs.
  ui::QtSchedulerWindow& MakeForm();
  // The window, shown, with start-up run; its error boxes are caught.
  ui::QtSchedulerWindow& Show();

  template <typename T = QWidget>
  T* Find(const char* name) {
    T* widget = form_->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  // Layouts of the timeline so far: each reads the clock once.
  int clockReads() const { return clock_.reads(); }

  // The window's buttons by what they do, each clicked with the mouse.
  void ClickSave();          // "Salva"
  void ClickReload();        // "Ricarica"
  void ClickExit();          // "Esci"
  void ClickMinimize();      // "Minimizza"
  void ClickRefresh();       // "AGGIORNA GRAFICO -->"
  void ClickEditChannels();  // "Edit lista canali"

  QTemporaryDir dir_;
  QString previousDir_;
  FakeClock clock_{TimeOfDay::FromHms(12, 0, 0)};
  CountingFiles files_;
  std::string registryPath_;
  std::vector<std::pair<std::string, std::string>> launches_;
  ErrorBoxCatcher errors_;
  std::unique_ptr<ui::QtSchedulerWindow> form_;

 private:
  // Clicks the button that the design table binds to `handler`.
  void ClickButtonOf(void (SchedulerWindow::*handler)());
};

}  // namespace planora::test
