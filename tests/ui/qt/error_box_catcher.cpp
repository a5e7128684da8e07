#include "error_box_catcher.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QMessageBox>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace planora::test {

ErrorBoxCatcher::ErrorBoxCatcher() { qApp->installEventFilter(this); }

ErrorBoxCatcher::~ErrorBoxCatcher() { qApp->removeEventFilter(this); }

bool ErrorBoxCatcher::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->objectName() == QLatin1String("ErrorBox")) {
    if (auto* box = qobject_cast<QMessageBox*>(watched)) {
      CaughtErrorBox caught;
      caught.text = box->text();
      caught.caption = box->windowTitle();
      caught.critical = box->icon() == QMessageBox::Critical;
      caught.buttons = static_cast<int>(box->buttons().size());
      caught.markup =
          box->textFormat() == Qt::RichText || (box->textFormat() == Qt::AutoText && Qt::mightBeRichText(box->text()));
      caught.windowOnScreen = window_ && window_->windowHandle() && window_->windowHandle()->isVisible();
      caught_.push_back(caught);
      // OK, once the box's own event loop runs.
      QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
    }
  }
  return QObject::eventFilter(watched, event);
}

std::vector<CaughtErrorBox> ErrorBoxCatcher::Take() {
  Pump();
  std::vector<CaughtErrorBox> taken;
  taken.swap(caught_);
  return taken;
}

std::vector<QString> ErrorBoxCatcher::TakeTexts() {
  std::vector<QString> texts;
  for (const CaughtErrorBox& box : Take()) texts.push_back(box.text);
  return texts;
}

void Pump() {
  for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
}

}  // namespace planora::test
