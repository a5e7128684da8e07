#include "qt_scheduler_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QStringDecoder>
#include <QStringList>
#include <QTextDocument>
#include <QTimeEdit>
#include <QTimer>
#include <limits>
#include <string_view>
#include <utility>

#include "qt_day_rectangle.h"
#include "qt_headless.h"
#include "qt_tab_chain.h"
#include "qt_tick_timer.h"
#include "qt_time_picker.h"

namespace planora::ui {

namespace {

QString Q(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// UTF-8 text with every character kept: QString::fromUtf8 drops a byte-order
// mark at the start, and the notes and the channel list are the user's text.
QString WholeText(const std::string& text) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  return decoder.decode(QByteArrayView(text.data(), static_cast<qsizetype>(text.size())));
}

// The notes box. Shift+Enter breaks the line as Enter does: the notes file
// knows one line break, and the line separator that a text box would put
// there instead is a character of its own in the file.
class NotesBox : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->matches(QKeySequence::InsertLineSeparator)) {
      insertPlainText(QStringLiteral("\n"));
      event->accept();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
};

// Texts are of any length: no limit of the box cuts them.
constexpr int kUnlimitedLength = std::numeric_limits<int>::max();

void Place(QWidget* widget, Box box) { widget->setGeometry(box.left, box.top, box.width, box.height); }

Box AtTop(Box box, int top) {
  box.top = top;
  return box;
}

// The design font first, then the narrowest near matches that a system may
// have: the controls were sized for the design font.
QStringList WindowFontFamilies() {
  QStringList families;
  for (std::string_view family : kWindowFontFamilies) families << Q(family);
  return families;
}

QFont WithPixelSize(QFont font, int pixels) {
  font.setPixelSize(pixels);
  return font;
}

// Puts `text` into an editable combo box: the list entry that matches it
// exactly becomes the current one; a text that is no entry stands alone.
// Returns whether the text changed: setting the same text again would move
// the cursor of a box being typed in, so it is left alone.
bool SetComboText(QComboBox* box, const QString& text) {
  if (box->currentText() == text) return false;
  const int index = box->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (index >= 0) {
    box->setCurrentIndex(index);
  } else {
    box->setCurrentIndex(-1);
    box->setEditText(text);
  }
  return true;
}

// A run-file box shows the start of a text too long for it, as the Windows
// window's does: Qt leaves the cursor, and so the view, at the end.
void ShowStart(QComboBox* box) { box->lineEdit()->setCursorPosition(0); }

}  // namespace

QtSchedulerWindow::QtSchedulerWindow(WindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), logic_(*this, services) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(Q(kWindowCaption));
  QFont windowFont = font();
  windowFont.setFamilies(WindowFontFamilies());
  setFont(WithPixelSize(windowFont, kWindowFontPixels));
  // Placed where designed; move() places the frame, resize() sizes the inside.
  move(kWindowFrame.left, kWindowFrame.top);
  resize(kWindowFrame.width - kFrameExtraWidth, kWindowFrame.height - kFrameExtraHeight);

  // Creation order is stacking order: the rectangle and the labels lie behind
  // everything, the group box behind the rows, later bars in front of earlier.
  BuildTimelineBackground();
  QtTabChain tabs;
  groupBox_ = new QGroupBox(Q(kGroupBox.caption), this);
  groupBox_->setObjectName(Q(kGroupBox.name));
  Place(groupBox_, kGroupBox.box);
  tabs.Add(groupBox_, kGroupBox.tab);

  clockDisplay_ = MakeTimePicker(this, Q(kClockDisplay.name), logic_.format());
  Place(clockDisplay_, kClockDisplay.box);
  // Of a fixed size, its new text every second asks for no new layout.
  clockDisplay_->setFixedSize(clockDisplay_->size());
  clockDisplay_->setEnabled(false);
  // It fills its own background with the window's colour, which is what lies
  // beneath it, so its new text each second repaints the display alone: Qt
  // paints again whatever lies beneath a widget that does not, here the
  // window and the group box, whose frame and caption cost more than the
  // text itself.
  clockDisplay_->setBackgroundRole(QPalette::Window);
  clockDisplay_->setAutoFillBackground(true);
  tabs.Add(clockDisplay_, kClockDisplay.tab);

  for (const RecordingRowDesign& row : kRecordingRows) BuildRecordingRow(row, tabs);
  for (const ActionRowDesign& row : kActionRows) BuildActionRow(row, tabs);
  BuildButtonsAndNotes(tabs);
  BuildBars(tabs);
  tabs.Apply(this);

  // Timer1 runs from here on; before start-up every slot is disarmed.
  ticker_ = new QtTickTimer(
      services.clock, [this](const TickPlan& plan) { logic_.ServeTick(plan); }, this,
      [this](const std::function<void()>& work) { logic_.Guarded(work); });
  // Not shown yet: the clock display waits for the window to be seen.
  logic_.ClockDisplayShown(false);
}

QtSchedulerWindow::~QtSchedulerWindow() = default;

QWidget* QtSchedulerWindow::ParentOf(Parent parent) {
  return parent == Parent::GroupBox ? static_cast<QWidget*>(groupBox_) : this;
}

QLabel* QtSchedulerWindow::MakeLabel(const LabelDesign& design) {
  auto* label = new QLabel(Q(design.caption), this);
  label->setObjectName(Q(design.name));
  // The text hangs from the label's top edge, so the row it marks is its top.
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Place(label, design.box);
  if (design.smallFont) label->setFont(WithPixelSize(font(), kSmallFontPixels));
  return label;
}

void QtSchedulerWindow::BuildTimelineBackground() {
  dayRectangle_ = new QtDayRectangle(this);
  dayRectangle_->setObjectName(Q(kDayRectangleName));
  Place(dayRectangle_, kDayRectangle);
  connect(dayRectangle_, &QtDayRectangle::released, this,
          [this] { logic_.Guarded([this] { logic_.RefreshClicked(); }); });

  for (const LabelDesign& mark : kHourMarks) MakeLabel(mark);

  nowMarker_ = MakeLabel(kNowMarker);
  QPalette red = nowMarker_->palette();
  red.setColor(QPalette::WindowText, Qt::red);
  nowMarker_->setPalette(red);

  for (int slot : kActionSlots) {
    const LabelDesign& design = kActionMarkers[static_cast<std::size_t>(slot - kActionSlots.front())];
    markers_[slot] = MakeLabel(design);
    markerLefts_[slot] = design.box.left;
  }
}

void QtSchedulerWindow::MakeCheckBox(int slot, const CheckBoxDesign& design, QtTabChain& tabs) {
  auto* box = new QCheckBox(Q(design.caption), ParentOf(design.parent));
  box->setObjectName(Q(Slot(slot).checkBox));
  Place(box, design.box);
  connect(box, &QCheckBox::toggled, this,
          [this, slot](bool checked) { logic_.Guarded([&] { logic_.CheckBoxToggled(slot, checked); }); });
  tabs.Add(box, design.tab);
  checkBoxes_[slot] = box;
}

// A channel box (Field::Channel) or a run-file box (Field::File): a list to
// pick from, unsorted, whose text can be typed as well.
void QtSchedulerWindow::MakeTextBox(int slot, Field field, Box box, int tab, QtTabChain& tabs) {
  auto* combo = new QComboBox(this);
  combo->setObjectName(Q(Slot(slot).channelOrFile));
  combo->setEditable(true);
  combo->setInsertPolicy(QComboBox::NoInsert);
  // The text stays exactly as typed: no completion from the list.
  combo->setCompleter(nullptr);
  combo->lineEdit()->setMaxLength(kUnlimitedLength);
  for (std::string_view entry : DesignList(slot)) combo->addItem(Q(entry));
  SetComboText(combo, Q(Slot(slot).initialText));
  if (field == Field::File) ShowStart(combo);
  Place(combo, box);
  connect(combo, &QComboBox::currentTextChanged, this, [this, slot, field](const QString& text) {
    logic_.Guarded([&] { logic_.TextEdited(slot, field, text.toStdString()); });
  });
  tabs.Add(combo, tab);
  textBoxes_[slot] = combo;
}

QTimeEdit* QtSchedulerWindow::MakePicker(int slot, Field field, Box box, int tab, QtTabChain& tabs) {
  const SlotInfo& info = Slot(slot);
  QTimeEdit* picker = MakeTimePicker(this, Q(field == Field::Stop ? info.stop : info.start), logic_.format());
  Place(picker, box);
  connect(picker, &QTimeEdit::timeChanged, this, [this, slot, field](QTime time) {
    logic_.Guarded([&] { logic_.TimeEdited(slot, field, FromQTime(time)); });
  });
  tabs.Add(picker, tab);
  return picker;
}

void QtSchedulerWindow::BuildRecordingRow(const RecordingRowDesign& row, QtTabChain& tabs) {
  const int slot = row.slot;
  MakeCheckBox(slot, row.checkBox, tabs);

  auto* name = new QLineEdit(Q(kInitialName), this);
  name->setObjectName(Q(Slot(slot).name));
  name->setMaxLength(kUnlimitedLength);
  Place(name, AtTop(kNameBox, row.nameTop));
  connect(name, &QLineEdit::textChanged, this, [this, slot](const QString& text) {
    logic_.Guarded([&] { logic_.TextEdited(slot, Field::Name, text.toStdString()); });
  });
  tabs.Add(name, row.nameTab);
  nameBoxes_[slot] = name;

  startPickers_[slot] = MakePicker(slot, Field::Start, AtTop(kStartPicker, row.startTop), row.startTab, tabs);
  stopPickers_[slot] = MakePicker(slot, Field::Stop, AtTop(kStopPicker, row.stopTop), row.stopTab, tabs);
  MakeTextBox(slot, Field::Channel, AtTop(kChannelBox, row.channelTop), row.channelTab, tabs);
}

void QtSchedulerWindow::BuildActionRow(const ActionRowDesign& row, QtTabChain& tabs) {
  const int slot = row.slot;
  MakeCheckBox(slot, row.checkBox, tabs);
  if (row.fileBox.width > 0) MakeTextBox(slot, Field::File, row.fileBox, row.fileTab, tabs);
  const Box time{row.timeLeft, row.timeTop, kActionPickerWidth, kActionPickerHeight};
  startPickers_[slot] = MakePicker(slot, Field::Start, time, row.timeTab, tabs);
}

void QtSchedulerWindow::BuildButtonsAndNotes(QtTabChain& tabs) {
  for (const ButtonDesign& design : kButtons) {
    const ControlDesign& control = design.control;
    auto* button = new QPushButton(Q(control.caption), ParentOf(control.parent));
    button->setObjectName(Q(control.name));
    button->setAutoDefault(false);
    Place(button, control.box);
    connect(button, &QPushButton::clicked, this,
            [this, click = design.click] { logic_.Guarded([&] { (logic_.*click)(); }); });
    tabs.Add(button, control.tab);
  }

  memo_ = new NotesBox(Q(kMemo.caption), ParentOf(kMemo.parent));
  memo_->setObjectName(Q(kMemo.name));
  memo_->setFont(WithPixelSize(font(), kSmallFontPixels));
  memo_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setTabChangesFocus(true);
  Place(memo_, kMemo.box);
  tabs.Add(memo_, kMemo.tab);
}

// The bars are buttons with no action of their own.
void QtSchedulerWindow::BuildBars(QtTabChain& tabs) {
  for (const BarDesign& design : kBars) {
    auto* bar = new QPushButton(Q(kBarCaption), this);
    bar->setObjectName(Q(Slot(design.slot).timeline));
    bar->setAutoDefault(false);
    bar->setFont(WithPixelSize(font(), kSmallFontPixels));
    bar->setGeometry(design.left, design.top, kBarWidth, kBarHeight);
    tabs.Add(bar, design.tab);
    bars_[design.slot] = bar;
    barLefts_[design.slot] = design.left;
  }
}

// --- Window events ---------------------------------------------------------

// Every event handler runs inside the logic's boundary: an exception must
// never reach Qt's event loop.
void QtSchedulerWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  logic_.Guarded([this] {
    ReportShown();
    StartOnce();
    if (!isMinimized()) logic_.FirstSeen();
  });
}

void QtSchedulerWindow::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  logic_.Guarded([this] { ReportShown(); });
}

void QtSchedulerWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  logic_.Guarded([this] {
    ReportShown();
    if (isVisible() && !isMinimized()) logic_.FirstSeen();
  });
}

void QtSchedulerWindow::ReportShown() { logic_.ClockDisplayShown(onScreen_ && isVisible() && !isMinimized()); }

void QtSchedulerWindow::RunWithoutScreen() {
  onScreen_ = false;
  ReportShown();
}

void QtSchedulerWindow::StartOnce() {
  if (shownOnce_) return;
  shownOnce_ = true;
  if (isMinimized()) {
    // Its boxes wait in the logic until the window is first restored.
    logic_.StartUp(FirstShow::Minimised);
    return;
  }
  logic_.StartUp(FirstShow::Normal);
  // Start-up's errors show now, before the window appears on the screen.
  ShowPendingErrors();
}

void QtSchedulerWindow::closeEvent(QCloseEvent* event) {
  // CloseRequested keeps its errors: a failing close rule keeps the window.
  if (sessionEnded_ || logic_.CloseRequested()) {
    event->accept();
    emit closeAccepted();
  } else {
    event->ignore();
  }
}

void QtSchedulerWindow::EndSession() {
  if (sessionEnded_) return;
  sessionEnded_ = true;
  logic_.SessionEnding();
}

// --- WindowView ------------------------------------------------------------

void QtSchedulerWindow::SetClockDisplay(TimeOfDay now) {
  const QSignalBlocker block(clockDisplay_);
  clockDisplay_->setTime(ToQTime(now.WholeSecond()));
}

void QtSchedulerWindow::SetCheckBox(int slot, bool checked) {
  QCheckBox* box = checkBoxes_.at(static_cast<std::size_t>(slot));
  const QSignalBlocker block(box);
  box->setChecked(checked);
}

void QtSchedulerWindow::SetText(int slot, Field field, const std::string& text) {
  const QString value = QString::fromStdString(text);
  if (field == Field::Name) {
    QLineEdit* box = nameBoxes_.at(static_cast<std::size_t>(slot));
    // Setting the same text again would move the cursor of a box being typed in.
    if (box->text() == value) return;
    const QSignalBlocker block(box);
    box->setText(value);
    return;
  }
  QComboBox* box = textBoxes_.at(static_cast<std::size_t>(slot));
  const QSignalBlocker block(box);
  if (SetComboText(box, value) && field == Field::File) ShowStart(box);
}

void QtSchedulerWindow::SetTime(int slot, Field field, TimeOfDay time) {
  QTimeEdit* picker = (field == Field::Stop ? stopPickers_ : startPickers_).at(static_cast<std::size_t>(slot));
  const QTime value = ToQTime(time);
  if (picker->time() == value) return;
  const QSignalBlocker block(picker);
  picker->setTime(value);
}

void QtSchedulerWindow::SetChannelList(int slot, const std::vector<std::string>& entries) {
  QComboBox* box = textBoxes_.at(static_cast<std::size_t>(slot));
  const QSignalBlocker block(box);
  const QString text = box->currentText();
  box->clear();
  for (const std::string& entry : entries) box->addItem(WholeText(entry));
  box->setCurrentIndex(-1);
  SetComboText(box, text);
}

// The raw text keeps every character as typed (toPlainText would make a
// no-break space a space); its block separators are the line breaks.
std::string QtSchedulerWindow::Notes() {
  QString text = memo_->document()->toRawText();
  text.replace(QChar::ParagraphSeparator, QLatin1String("\r\n"));
  return text.toStdString();
}

void QtSchedulerWindow::SetNotes(const std::string& notes) {
  QString text = WholeText(notes);
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QSignalBlocker block(memo_);
  memo_->setPlainText(text);
  memo_->document()->setModified(false);
}

bool QtSchedulerWindow::NotesModified() { return memo_->document()->isModified(); }

void QtSchedulerWindow::PlaceMarker(QLabel* label, int left, int top, const std::string& caption) {
  const QString text = QString::fromStdString(caption);
  label->setText(text);
  // The marker is as wide as its text.
  label->setGeometry(left, top, QFontMetrics(label->font()).horizontalAdvance(text), kLabelHeight);
}

void QtSchedulerWindow::ApplyTimeline(const TimelineLayout& layout) {
  for (const TimelineBar& bar : layout.bars) {
    QPushButton* button = bars_.at(static_cast<std::size_t>(bar.slot));
    button->setText(QString::fromStdString(bar.caption));
    button->setGeometry(barLefts_.at(static_cast<std::size_t>(bar.slot)), bar.top, kBarWidth, bar.height);
  }
  for (const TimelineMarker& marker : layout.markers) {
    const auto slot = static_cast<std::size_t>(marker.slot);
    // A parked marker is out of sight: wholly above the window's inside, so
    // that no row of its text shows at the top edge.
    const int top = marker.top == kParkedTop ? -kLabelHeight : marker.top;
    PlaceMarker(markers_.at(slot), markerLefts_.at(slot), top, marker.caption);
  }
  PlaceMarker(nowMarker_, kNowMarker.box.left, layout.now.top, layout.now.caption);
}

void QtSchedulerWindow::Minimize() { showMinimized(); }

void QtSchedulerWindow::RequestClose() { close(); }

// Until the window is activated.
void QtSchedulerWindow::AskForAttention() { QApplication::alert(this); }

void QtSchedulerWindow::ShowError(const std::string& text) {
  // Without a screen nobody sees the box (and a first box that never closes
  // holds the later ones back): the error is told on standard error at once.
  if (RunsWithoutScreen()) ReportOnStandardError(text);
  // The box opens once the handler that raised the error has ended.
  if (boxes_.Add(text)) QTimer::singleShot(0, this, &QtSchedulerWindow::ShowPendingErrors);
}

// The timer and every other event run on while a box waits for the user; an
// error raised meanwhile gets its box after this one.
void QtSchedulerWindow::ShowPendingErrors() {
  boxes_.OpenInTurn([](const std::string& text) {
    // No owner: the box shows even while the window is minimised.
    QMessageBox box(QMessageBox::Critical, Q(kApplicationTitle), QString::fromStdString(text), QMessageBox::Ok);
    box.setObjectName(QStringLiteral("ErrorBox"));
    // Messages quote stored values, which are data: never read them as markup.
    box.setTextFormat(Qt::PlainText);
    box.exec();
  });
}

}  // namespace planora::ui
