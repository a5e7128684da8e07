#pragma once
// The scheduler's one window (object name Form1) in Qt Widgets: every control
// at its design values, each control's events handed to SchedulerWindow, and
// the WindowView through which SchedulerWindow sets the controls. Changes that
// come from SchedulerWindow are made with the control's signals blocked, so
// they are never reported back as the user's edits.

#include <QString>
#include <QWidget>
#include <array>
#include <string>
#include <vector>

#include "error_box_queue.h"
#include "form_layout_table.h"
#include "schedule.h"
#include "scheduler_window.h"
#include "window_view.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTimeEdit;

namespace planora::ui {

class QtDayRectangle;
class QtTabChain;
class QtTickTimer;

class QtSchedulerWindow : public QWidget, public WindowView {
  Q_OBJECT

 public:
  explicit QtSchedulerWindow(WindowServices services, QWidget* parent = nullptr);
  ~QtSchedulerWindow() override;

  SchedulerWindow& logic() { return logic_; }
  QtTickTimer& tickTimer() { return *ticker_; }

  // Log-off, shut-down or a terminating signal: the schedule is saved
  // silently, and from now on a close request closes the window at once.
  void EndSession();
  bool sessionEnded() const { return sessionEnded_; }
  // The window is on no screen (Qt's offscreen platform): nobody sees its
  // clock display, which is then never set, shown or not.
  void RunWithoutScreen();

  // WindowView.
  void SetClockDisplay(TimeOfDay now) override;
  void SetCheckBox(int slot, bool checked) override;
  void SetText(int slot, Field field, const std::string& text) override;
  void SetTime(int slot, Field field, TimeOfDay time) override;
  void SetChannelList(int slot, const std::vector<std::string>& entries) override;
  std::string Notes() override;
  void SetNotes(const std::string& notes) override;
  bool NotesModified() override;
  void ApplyTimeline(const TimelineLayout& layout) override;
  void Minimize() override;
  void RequestClose() override;
  void ShowError(const std::string& text) override;
  void AskForAttention() override;

 signals:
  // The close rule let the window close: the program ends.
  void closeAccepted();

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void changeEvent(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  template <typename T>
  using BySlot = std::array<T*, kSlotCount + 1>;  // index 0 unused

  QWidget* ParentOf(Parent parent);
  void BuildTimelineBackground();
  void BuildRecordingRow(const RecordingRowDesign& row, QtTabChain& tabs);
  void BuildActionRow(const ActionRowDesign& row, QtTabChain& tabs);
  void BuildButtonsAndNotes(QtTabChain& tabs);
  void BuildBars(QtTabChain& tabs);
  void MakeCheckBox(int slot, const CheckBoxDesign& design, QtTabChain& tabs);
  void MakeTextBox(int slot, Field field, Box box, int tab, QtTabChain& tabs);
  QTimeEdit* MakePicker(int slot, Field field, Box box, int tab, QtTabChain& tabs);
  QLabel* MakeLabel(const LabelDesign& design);

  // StartUp, once, on the first show, minimised or not.
  void StartOnce();
  // Tells the logic whether the window, and so its clock display, can be seen.
  void ReportShown();
  // Shows the waiting error boxes one after another.
  void ShowPendingErrors();
  void PlaceMarker(QLabel* label, int left, int top, const std::string& caption);

  SchedulerWindow logic_;
  QtTickTimer* ticker_ = nullptr;

  QGroupBox* groupBox_ = nullptr;
  QTimeEdit* clockDisplay_ = nullptr;
  QPlainTextEdit* memo_ = nullptr;
  QtDayRectangle* dayRectangle_ = nullptr;
  QLabel* nowMarker_ = nullptr;
  BySlot<QCheckBox> checkBoxes_{};
  BySlot<QLineEdit> nameBoxes_{};
  BySlot<QTimeEdit> startPickers_{};
  BySlot<QTimeEdit> stopPickers_{};
  BySlot<QComboBox> textBoxes_{};  // channel boxes and run-file boxes
  BySlot<QPushButton> bars_{};
  BySlot<QLabel> markers_{};
  std::array<int, kSlotCount + 1> barLefts_{};
  std::array<int, kSlotCount + 1> markerLefts_{};

  bool onScreen_ = true;
  bool shownOnce_ = false;
  bool sessionEnded_ = false;
  BoxesInTurn boxes_;
};

}  // namespace planora::ui
