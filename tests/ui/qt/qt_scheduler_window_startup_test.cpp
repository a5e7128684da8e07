// Start-up: the first show loads the stored schedule and lays out the
// timeline; its failures are reported before the window appears.

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimeEdit>

#include "form_fixture.h"
#include "timeline.h"

namespace planora::test {
namespace {

using StartupTest = FormTest;

QStringList Entries(QComboBox* box) {
  QStringList list;
  for (int i = 0; i < box->count(); ++i) list << box->itemText(i);
  return list;
}

TEST_F(StartupTest, LoadsTheStoredScheduleAndLaysOutTheTimeline) {
  StoreSchedule({{"nomempg3", "film"},
                 {"tempstart3", "21:30:00"},
                 {"tempstop3", "23:00:00"},
                 {"Csceltacanale3", "RAI2"},
                 {"attivazione3", "-1"},
                 {"tempstart7", "01:00:00"},
                 {"attivazione7", "-1"},
                 {"Edit1", "batch_1.bat"}});
  WriteFile("canali.txt", "RAI1\r\nRAI2\r\n");
  WriteFile("memo.txt", "a\r\nb");
  Show();

  EXPECT_TRUE(errors_.Take().empty());
  EXPECT_TRUE(form_->logic().started());
  EXPECT_EQ(Find<QLineEdit>("nomempg3")->text(), QStringLiteral("film"));
  EXPECT_EQ(Find<QTimeEdit>("tempstart3")->time(), QTime(21, 30, 0));
  EXPECT_EQ(Find<QComboBox>("Csceltacanale3")->currentText(), QStringLiteral("RAI2"));
  EXPECT_EQ(Find<QComboBox>("Edit1")->currentText(), QStringLiteral("batch_1.bat"));
  EXPECT_TRUE(Find<QCheckBox>("CheckBox3")->isChecked());
  EXPECT_TRUE(form_->logic().schedule().Armed(3));
  EXPECT_FALSE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_EQ(form_->Notes(), "a\r\nb");
  for (const char* box : {"Csceltacanale1", "Csceltacanale2", "Csceltacanale14"}) {
    EXPECT_EQ(Entries(Find<QComboBox>(box)), (QStringList{"RAI1", "RAI2"})) << box;
  }

  // Armed items in place, the others parked; the current time at noon.
  EXPECT_EQ(Find("f3")->geometry(), QRect(471, TimelineRow(21, 30), 176, 29));
  EXPECT_EQ(Find<QPushButton>("f3")->text(), QStringLiteral("film [21:30:00 - 23:00:00]"));
  EXPECT_EQ(Find("f1")->geometry(), QRect(467, kParkedTop, 176, 1));
  EXPECT_EQ(Find<QPushButton>("f1")->text(), QStringLiteral("auto[00:00:00 - 00:00:00]"));
  EXPECT_EQ(Find("a7")->y(), TimelineRow(1, 0));
  EXPECT_EQ(Find<QLabel>("a7")->text(), QStringLiteral("spegni [01:00:00]"));
  EXPECT_EQ(Find<QLabel>("a8")->text(), QStringLiteral("batch_1.bat [00:00:00]"));
  EXPECT_LT(Find("a8")->geometry().bottom(), 0);
  EXPECT_EQ(Find("lc")->y(), TimelineRow(12, 0) - 6);
  EXPECT_EQ(Find<QLabel>("lc")->text(), QStringLiteral("12:00:00---"));
  EXPECT_EQ(Find("lc")->x(), 422);
}

// Nothing stored: a new schedule, with no box, laid out by start-up.
TEST_F(StartupTest, WithoutAStoredScheduleTheWindowShowsANewOneLaidOut) {
  WriteFile("canali.txt", "RAI1\r\n");
  Show();

  EXPECT_TRUE(errors_.Take().empty());
  EXPECT_TRUE(form_->isVisible());
  for (const char* name : {"nomempg1", "nomempg6", "nomempg14"}) {
    EXPECT_EQ(Find<QLineEdit>(name)->text(), QStringLiteral("auto")) << name;
  }
  EXPECT_EQ(Find<QComboBox>("Csceltacanale1")->currentText(), QStringLiteral("SKYCinema 1"));
  EXPECT_EQ(Find<QComboBox>("Edit1")->currentText(), QStringLiteral("click.aut"));
  EXPECT_EQ(Find<QComboBox>("Edit2")->currentText(), QStringLiteral("runpva"));
  EXPECT_EQ(Find<QComboBox>("Edit3")->currentText(), QStringLiteral("rasdialdisco.bat"));
  EXPECT_EQ(Find<QPlainTextEdit>("Memo1")->toPlainText(), QStringLiteral("Memo1"));
  // Start-up's own layout ran: every bar and action marker is parked, the
  // current-time marker stands at noon.
  EXPECT_EQ(Find("f1")->geometry(), QRect(467, kParkedTop, 176, 1));
  EXPECT_LT(Find("a9")->geometry().bottom(), 0);
  EXPECT_EQ(Find("lc")->y(), TimelineRow(12, 0) - 6);
}

// A stored value in a message is data: the box shows its characters as they are.
TEST_F(StartupTest, TheErrorBoxShowsAStoredValueAsText) {
  StoreSchedule({{"attivazione1", "<b>on</b>"}});
  WriteFile("canali.txt", "RAI1\r\n");
  Show();

  const auto boxes = errors_.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("'<b>on</b>' is not a valid boolean value."));
  EXPECT_FALSE(boxes[0].markup);
}

TEST_F(StartupTest, AMissingChannelListIsReportedAndStartUpGoesOn) {
  StoreSchedule({{"attivazione1", "-1"}, {"tempstart1", "06:00:00"}, {"tempstop1", "12:00:00"}});
  Show();

  EXPECT_EQ(errors_.TakeTexts(), std::vector<QString>{QStringLiteral("Cannot open file canali.txt.")});
  EXPECT_EQ(Entries(Find<QComboBox>("Csceltacanale1")).size(), 28);
  EXPECT_EQ(Entries(Find<QComboBox>("Csceltacanale2")), Entries(Find<QComboBox>("Csceltacanale1")));
  EXPECT_TRUE(Find<QCheckBox>("CheckBox1")->isChecked());
  EXPECT_EQ(Find("f1")->geometry(), QRect(467, 115, 176, 115));
}

// A window first shown minimised starts up at once, as a shortcut set to
// "Minimised" starts it at log-on; start-up's box waits until the user
// first restores the window, and opens over it.
TEST_F(StartupTest, AMinimisedStartStartsUpAtOnceAndItsBoxWaitsForTheFirstRestore) {
  StoreSchedule({{"attivazione2", "-1"}});
  MakeForm().showMinimized();
  Pump();
  EXPECT_TRUE(form_->logic().started());
  EXPECT_TRUE(Find<QCheckBox>("CheckBox2")->isChecked());
  EXPECT_TRUE(errors_.Take().empty());
  EXPECT_TRUE(form_->isMinimized());

  form_->showNormal();
  Pump();
  const auto boxes = errors_.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, QStringLiteral("Cannot open file canali.txt."));
  EXPECT_TRUE(boxes[0].windowOnScreen);
  // Restored again later, it opens none.
  form_->showMinimized();
  form_->showNormal();
  Pump();
  EXPECT_TRUE(errors_.Take().empty());
}

}  // namespace
}  // namespace planora::test
