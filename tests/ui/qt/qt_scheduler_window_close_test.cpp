// The close rule: every close request saves; only after "Esci" does the
// window close and the program end, otherwise it is minimised.

#include <QDir>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <functional>

#include "form_fixture.h"

namespace planora::test {
namespace {

class CloseTest : public FormTest {
 protected:
  CloseTest() {
    StoreSchedule();
    WriteFile("canali.txt", "RAI1\r\n");
    Show();
    EXPECT_TRUE(errors_.Take().empty());
  }
};

TEST_F(CloseTest, ACloseRequestSavesMinimisesAndRunsOn) {
  QSignalSpy ended(form_.get(), &ui::QtSchedulerWindow::closeAccepted);
  QTest::keyClicks(Find<QLineEdit>("nomempg2"), "x");

  EXPECT_FALSE(form_->close());
  Pump();
  EXPECT_TRUE(form_->isVisible());
  EXPECT_TRUE(form_->isMinimized());
  EXPECT_EQ(ended.count(), 0);
  EXPECT_EQ(files_.writes("memo.txt"), 1);
  EXPECT_EQ(Stored("nomempg2"), "autox");
  EXPECT_TRUE(errors_.Take().empty());
}

TEST_F(CloseTest, EsciSavesTwiceAndEndsTheProgram) {
  QSignalSpy ended(form_.get(), &ui::QtSchedulerWindow::closeAccepted);
  ClickExit();
  Pump();
  // The first save makes memo.txt; the second finds the notes as saved and
  // leaves the file alone.
  EXPECT_EQ(files_.writes("memo.txt"), 1);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(form_->isVisible());
  EXPECT_TRUE(form_->logic().exitFlag());
  EXPECT_TRUE(errors_.Take().empty());
}

TEST_F(CloseTest, MinimizzaMinimisesWithoutSaving) {
  ClickMinimize();
  Pump();
  EXPECT_TRUE(form_->isMinimized());
  EXPECT_EQ(files_.writes("memo.txt"), 0);
}

// memo.txt as a folder cannot be written, whoever runs the test.
TEST_F(CloseTest, AFailingSaveKeepsTheWindowAsItWas) {
  const std::pair<const char*, std::function<void()>> requests[] = {
      {"close request", [this] { form_->close(); }},
      {"Esci", [this] { ClickExit(); }},
  };
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("memo.txt")));
  for (const auto& [name, request] : requests) {
    SCOPED_TRACE(name);
    QSignalSpy ended(form_.get(), &ui::QtSchedulerWindow::closeAccepted);
    request();
    EXPECT_EQ(errors_.TakeTexts(), std::vector<QString>{QStringLiteral("Cannot create file memo.txt.")});
    EXPECT_TRUE(form_->isVisible());
    EXPECT_FALSE(form_->isMinimized());
    EXPECT_EQ(ended.count(), 0);
    EXPECT_FALSE(form_->logic().exitFlag());
  }
}

}  // namespace
}  // namespace planora::test
