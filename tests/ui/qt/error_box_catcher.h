#pragma once
// Catches the window's error boxes as they open, notes what they show and
// presses OK, so that a test runs on as the user would after reading them.

#include <QObject>
#include <QString>
#include <vector>

class QWidget;

namespace planora::test {

struct CaughtErrorBox {
  QString text;
  QString caption;
  bool critical = false;
  int buttons = 0;
  bool markup = false;          // whether the box would render its text as rich text
  bool windowOnScreen = false;  // whether Form1 stood on the screen as it opened
};

class ErrorBoxCatcher : public QObject {
 public:
  ErrorBoxCatcher();
  ~ErrorBoxCatcher() override;

  // The window whose place on the screen each box notes.
  void Watch(QWidget* window) { window_ = window; }
  // Lets the queued boxes open (and be closed), then hands over what was caught.
  std::vector<CaughtErrorBox> Take();
  std::vector<QString> TakeTexts();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_ = nullptr;
  std::vector<CaughtErrorBox> caught_;
};

// Delivers the events that are waiting, queued error boxes included.
void Pump();

}  // namespace planora::test
