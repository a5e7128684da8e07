// The user's edits and the engine's effects on the real controls: the
// armed-flag rule, the layouts that edits run, and a disarm at a stop time.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimeEdit>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "form_fixture.h"
#include "timeline.h"

namespace planora::test {
namespace {

class EditTest : public FormTest {
 protected:
  EditTest() {
    StoreSchedule({{"tempstart2", "10:03:00"},
                   {"tempstop2", "10:02:00"},
                   {"nomempg1", "film"},
                   {"tempstart1", "21:30:00"},
                   {"tempstop1", "23:00:00"},
                   {"Csceltacanale1", "RAI1"},
                   {"attivazione1", "-1"}});
    WriteFile("canali.txt", "RAI1\r\n");
    Show();
    EXPECT_TRUE(errors_.Take().empty());
  }
};

TEST_F(EditTest, TickingACheckBoxArmsTheSlotAndLaysOutOnce) {
  auto* box = Find<QCheckBox>("CheckBox2");
  int reads = clockReads();
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(box->isChecked());
  EXPECT_TRUE(form_->logic().schedule().Armed(2));
  EXPECT_EQ(clockReads(), reads + 1);
  EXPECT_EQ(Find("f2")->geometry(), QRect(470, 193, 176, 459));

  reads = clockReads();
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(form_->logic().schedule().Armed(2));
  EXPECT_EQ(clockReads(), reads + 1);
  EXPECT_EQ(Find("f2")->geometry(), QRect(470, kParkedTop, 176, 1));
}

TEST_F(EditTest, TheEngineDisarmsAtTheStopTimeClearingTheBoxAndParkingTheBar) {
  ASSERT_EQ(Find("f1")->y(), TimelineRow(21, 30));
  clock_.Set(TimeOfDay::FromHms(23, 0, 0, 400));
  form_->logic().TimerTick();

  EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_FALSE(form_->logic().schedule().Armed(1));
  EXPECT_EQ(Find("f1")->geometry(), QRect(467, kParkedTop, 176, 1));
  EXPECT_EQ(Find<QTimeEdit>("DateTimePicker1")->time(), QTime(23, 0, 0));
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0].first, "../Vidmora.exe");
  EXPECT_EQ(launches_[0].second, "/StopRecord /Exit");
  EXPECT_EQ(Stored("attivazione1"), "0");
  EXPECT_TRUE(errors_.Take().empty());
}

// An action marker shows at its time's row while armed; parked, it lies
// wholly above the window's inside, so that no row of its text shows.
TEST_F(EditTest, AParkedActionMarkerLiesWhollyAboveTheWindow) {
  struct Case {
    int slot;
    const char* checkBox;
    const char* marker;
    TimeOfDay time;
  };
  const Case cases[] = {
      {7, "CheckBox7", "a7", TimeOfDay::FromHms(2, 0, 0)},
      {8, "CheckBox8", "a8", TimeOfDay::FromHms(17, 0, 0)},
      {9, "CheckBox9", "a9", TimeOfDay::FromHms(0, 0, 0)},
      {10, "CheckBox10", "a10", TimeOfDay::FromHms(23, 59, 0)},
  };
  for (const Case& c : cases) {
    QWidget* marker = Find(c.marker);
    EXPECT_FALSE(form_->rect().intersects(marker->geometry())) << c.marker << " before arming";
    EXPECT_LT(marker->geometry().bottom(), 0) << c.marker;

    Find<QTimeEdit>(("tempstart" + std::to_string(c.slot)).c_str())
        ->setTime(QTime(c.time.Hour(), c.time.Minute(), c.time.Second()));
    QTest::mouseClick(Find<QCheckBox>(c.checkBox), Qt::LeftButton);
    ASSERT_TRUE(form_->logic().schedule().Armed(c.slot)) << c.marker;
    EXPECT_EQ(marker->y(), TimelineRow(c.time.Hour(), c.time.Minute())) << c.marker;
    EXPECT_TRUE(form_->rect().intersects(marker->geometry())) << c.marker;

    QTest::mouseClick(Find<QCheckBox>(c.checkBox), Qt::LeftButton);
    ASSERT_FALSE(form_->logic().schedule().Armed(c.slot)) << c.marker;
    EXPECT_FALSE(form_->rect().intersects(marker->geometry())) << c.marker << " after disarming";
    EXPECT_LT(marker->geometry().bottom(), 0) << c.marker;
  }
}

// The clock display follows the ticks while the window can be seen: not
// while it is minimised, and at once when it is restored.
TEST_F(EditTest, TheClockDisplayFollowsTheTicksOnlyWhileTheWindowIsSeen) {
  auto* display = Find<QTimeEdit>("DateTimePicker1");
  clock_.Set(TimeOfDay::FromHms(10, 0, 0, 5));
  form_->logic().TimerTick();
  EXPECT_EQ(display->time(), QTime(10, 0, 0));

  form_->showMinimized();
  Pump();
  clock_.Set(TimeOfDay::FromHms(10, 0, 1, 5));
  form_->logic().TimerTick();
  EXPECT_EQ(display->time(), QTime(10, 0, 0));

  clock_.Set(TimeOfDay::FromHms(10, 0, 1, 600));
  form_->showNormal();
  Pump();
  EXPECT_EQ(display->time(), QTime(10, 0, 1));
  clock_.Set(TimeOfDay::FromHms(10, 0, 2, 5));
  form_->logic().TimerTick();
  EXPECT_EQ(display->time(), QTime(10, 0, 2));
  EXPECT_TRUE(errors_.Take().empty());
}

// Every second repaints the clock display and nothing else: neither the
// group box and the window beneath it nor any other control.
TEST_F(EditTest, ATickThatFiresNothingRepaintsTheClockDisplayAlone) {
  struct PaintLog : QObject {
    std::vector<QWidget*> painted;
    bool eventFilter(QObject* watched, QEvent* event) override {
      if (event->type() == QEvent::Paint) painted.push_back(static_cast<QWidget*>(watched));
      return false;
    }
  } log;
  clock_.Set(TimeOfDay::FromHms(10, 0, 0, 5));
  form_->logic().TimerTick();
  Pump();
  form_->installEventFilter(&log);
  for (QWidget* widget : form_->findChildren<QWidget*>()) widget->installEventFilter(&log);

  clock_.Set(TimeOfDay::FromHms(10, 0, 1, 5));
  form_->logic().TimerTick();
  Pump();
  auto* display = Find<QTimeEdit>("DateTimePicker1");
  ASSERT_EQ(display->time(), QTime(10, 0, 1));
  ASSERT_FALSE(log.painted.empty());
  for (QWidget* widget : log.painted) {
    EXPECT_TRUE(widget == display || display->isAncestorOf(widget))
        << widget->metaObject()->className() << " " << widget->objectName().toStdString();
  }
}

// Each typed character of a name, a time step and a run-file pick lay the
// timeline out; a channel or the notes do not.
TEST_F(EditTest, EditsLayOutTheTimelineButChannelsAndNotesDoNot) {
  int reads = clockReads();
  QTest::keyClicks(Find<QLineEdit>("nomempg1"), "XY");
  EXPECT_EQ(clockReads(), reads + 2);
  EXPECT_EQ(form_->logic().schedule().Recording(1).name, "filmXY");
  EXPECT_EQ(Find<QPushButton>("f1")->text(), QStringLiteral("filmXY[21:30:00 - 23:00:00]"));

  reads = clockReads();
  auto* stop = Find<QTimeEdit>("tempstop1");
  stop->setFocus();
  QTest::keyClick(stop, Qt::Key_Up);
  EXPECT_EQ(clockReads(), reads + 1);
  EXPECT_EQ(form_->logic().schedule().Recording(1).stop, TimeOfDay::FromHms(0, 0, 0));  // 23 wraps round to 0
  EXPECT_EQ(Find("f1")->height(), TimelineRow(0, 0) + kDayRows - TimelineRow(21, 30));

  reads = clockReads();
  auto* run = Find<QComboBox>("Edit2");
  run->setCurrentIndex(3);
  EXPECT_EQ(clockReads(), reads + 1);
  EXPECT_EQ(form_->logic().schedule().Action(9).file, "batch_1.bat");
  EXPECT_EQ(Find<QLabel>("a9")->text(), QStringLiteral("batch_1.bat [00:00:00]"));

  reads = clockReads();
  QTest::keyClicks(Find<QComboBox>("Csceltacanale1")->lineEdit(), "HD");
  QTest::keyClicks(Find<QPlainTextEdit>("Memo1"), "n");
  EXPECT_EQ(clockReads(), reads);
  EXPECT_EQ(form_->logic().schedule().Recording(1).channel, "RAI1HD");
}

TEST_F(EditTest, ReleasingAnyMouseButtonOverTheDayRectangleLaysOut) {
  for (Qt::MouseButton button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    const int reads = clockReads();
    clock_.Set(TimeOfDay::FromHms(6, reads % 60, 0));
    QTest::mouseClick(Find("Shape21"), button, Qt::ShiftModifier, QPoint(3, 400));
    EXPECT_EQ(clockReads(), reads + 1) << button;
    EXPECT_EQ(Find("lc")->y(), TimelineRow(6, reads % 60) - 6) << button;
  }
}

TEST_F(EditTest, SalvaRicaricaAndEditListaCanali) {
  QTest::keyClicks(Find<QLineEdit>("nomempg4"), "!");
  ClickSave();
  EXPECT_EQ(Stored("nomempg4"), "auto!");

  StoreSchedule({{"nomempg4", "reloaded"}, {"attivazione5", "-1"}});
  ClickReload();
  EXPECT_EQ(Find<QLineEdit>("nomempg4")->text(), QStringLiteral("reloaded"));
  EXPECT_TRUE(Find<QCheckBox>("CheckBox5")->isChecked());
  EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());

  ClickEditChannels();
  ASSERT_EQ(launches_.size(), 1u);
  EXPECT_EQ(launches_[0], std::make_pair(std::string("canali.txt"), std::string()));
  EXPECT_TRUE(errors_.Take().empty());
}

// What the logic sets in the controls never comes back to it as an edit.
TEST_F(EditTest, ChangesFromTheLogicAreNotReportedBack) {
  const std::pair<const char*, std::function<void()>> changes[] = {
      {"check box", [this] { form_->SetCheckBox(2, true); }},
      {"name", [this] { form_->SetText(2, Field::Name, "other"); }},
      {"channel", [this] { form_->SetText(2, Field::Channel, "RAI1"); }},
      {"run file", [this] { form_->SetText(8, Field::File, "batch_2.bat"); }},
      {"start", [this] { form_->SetTime(2, Field::Start, TimeOfDay::FromHms(1, 2, 3)); }},
      {"stop", [this] { form_->SetTime(2, Field::Stop, TimeOfDay::FromHms(4, 5, 6)); }},
      {"action time", [this] { form_->SetTime(9, Field::Start, TimeOfDay::FromHms(7, 8, 9)); }},
      {"channel list",
       [this] {
         form_->SetChannelList(3, {"A", "B"});
       }},
      {"notes", [this] { form_->SetNotes("x\r\ny"); }},
      {"clock display", [this] { form_->SetClockDisplay(TimeOfDay::FromHms(9, 9, 9)); }},
  };
  const Schedule before = form_->logic().schedule();
  for (const auto& [name, change] : changes) {
    const int reads = clockReads();
    change();
    Pump();
    EXPECT_EQ(clockReads(), reads) << name;
  }
  const Schedule& after = form_->logic().schedule();
  EXPECT_FALSE(after.Armed(2));
  EXPECT_EQ(after.Recording(2).name, before.Recording(2).name);
  EXPECT_EQ(after.Recording(2).channel, before.Recording(2).channel);
  EXPECT_EQ(after.Recording(2).start, before.Recording(2).start);
  EXPECT_EQ(after.Recording(2).stop, before.Recording(2).stop);
  EXPECT_EQ(after.Action(8).file, before.Action(8).file);
  EXPECT_EQ(after.Action(9).time, before.Action(9).time);
  // The controls show what was set.
  EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_EQ(Find<QLineEdit>("nomempg2")->text(), QStringLiteral("other"));
  EXPECT_EQ(Find<QComboBox>("Csceltacanale2")->currentText(), QStringLiteral("RAI1"));
  EXPECT_EQ(Find<QComboBox>("Edit1")->currentText(), QStringLiteral("batch_2.bat"));
  EXPECT_EQ(Find<QTimeEdit>("tempstop2")->time(), QTime(4, 5, 6));
  EXPECT_EQ(Find<QTimeEdit>("tempstart9")->time(), QTime(7, 8, 9));
  EXPECT_EQ(Find<QComboBox>("Csceltacanale3")->count(), 2);
  EXPECT_EQ(Find<QTimeEdit>("DateTimePicker1")->time(), QTime(9, 9, 9));
}

TEST_F(EditTest, TextsOfAnyLengthStayWhole) {
  const std::string longText(40'000, 'n');
  form_->SetText(4, Field::Name, longText);
  form_->SetText(4, Field::Channel, longText);
  EXPECT_EQ(Find<QLineEdit>("nomempg4")->text().size(), 40'000);
  EXPECT_EQ(Find<QComboBox>("Csceltacanale4")->currentText().size(), 40'000);
}

// A run-file text too long for its box shows its start, however it comes
// into the box, and stays whole.
TEST_F(EditTest, ARunFileTooLongForItsBoxShowsItsStart) {
  const QString longFile = QStringLiteral("C:\\Programmi\\Vidmora\\registrazioni\\chiudi_tutto_batch_1.bat");
  const QString entry = QStringLiteral("disconnetti_internet.bat");  // an entry of the box's list
  struct Case {
    const char* how;
    const char* box;
    QString text;
    std::function<void()> put;
  };
  const Case cases[] = {
      {"set by the logic", "Edit1", longFile, [&] { form_->SetText(8, Field::File, longFile.toStdString()); }},
      {"a list entry set by the logic", "Edit2", entry, [&] { form_->SetText(9, Field::File, entry.toStdString()); }},
      {"loaded by Ricarica", "Edit3", longFile,
       [&] {
         StoreSchedule({{"Edit3", longFile.toStdString()}});
         ClickReload();
       }},
  };
  for (const Case& c : cases) {
    c.put();
    Pump();
    auto* box = Find<QComboBox>(c.box);
    QLineEdit* edit = box->lineEdit();
    EXPECT_EQ(box->currentText(), c.text) << c.how;
    // Too long indeed: the box cannot show it all.
    EXPECT_GT(edit->fontMetrics().horizontalAdvance(c.text), edit->width()) << c.how;
    EXPECT_EQ(edit->cursorPosition(), 0) << c.how;
    // Drawn, the box shows the text's first character at its left edge.
    edit->grab();
    EXPECT_LT(edit->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x(), edit->width() / 4) << c.how;
  }
  EXPECT_EQ(form_->logic().schedule().Action(10).file, longFile.toStdString());
  EXPECT_TRUE(errors_.Take().empty());
}

// The notes box holds LF; the store sees CR LF.
TEST_F(EditTest, NotesTravelWithCrLf) {
  form_->SetNotes("one\r\ntwo\r\n");
  EXPECT_EQ(Find<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("one\ntwo\n"));
  EXPECT_EQ(form_->Notes(), "one\r\ntwo\r\n");
}

}  // namespace
}  // namespace planora::test
