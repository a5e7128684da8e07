// The real window's handlers over a clock that fails: each control's event,
// the day rectangle's release and Timer1's firing end in the error box, and
// nothing reaches Qt's event loop, where it would end the program. Timer1
// stays armed: a firing that threw would otherwise be the last.

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "form_fixture.h"
#include "qt_tick_timer.h"
#include "registry_sqlite.h"

namespace planora::test {
namespace {

// The fixture's clock, failing on demand.
class FailingClock : public Clock {
 public:
  explicit FailingClock(FakeClock& clock) : clock_(clock) {}
  TimeOfDay Now() override { return Check().Now(); }
  DateTime NowDateTime() override { return Check().NowDateTime(); }
  ClockReading Read() override { return Check().Read(); }
  bool failing = false;

 private:
  FakeClock& Check() {
    if (failing) throw std::runtime_error("the clock cannot be read");
    return clock_;
  }
  FakeClock& clock_;
};

class BoundaryTest : public FormTest {
 protected:
  BoundaryTest() {
    WriteFile("canali.txt", "RAI1\r\n");
    form_ = std::make_unique<ui::QtSchedulerWindow>(WindowServices{
        .clock = failing_,
        .files = files_,
        .makeRegistry = [this] { return std::make_unique<SqliteRegistry>(registryPath_); },
        .launch =
            [](const std::string&, const std::string&) {
              return LaunchResult{true, {}};
            },
        .format = TimeFormat{},
    });
    form_->tickTimer().Stop();
    errors_.Watch(form_.get());
    Show();
    EXPECT_TRUE(errors_.Take().empty());
  }

  FailingClock failing_{clock_};
};

struct Handler {
  const char* what;
  std::function<void()> run;
};

TEST_F(BoundaryTest, EachHandlerOverAFailingClockEndsInTheErrorBox) {
  const std::vector<Handler> handlers = {
      {"check box", [this] { QTest::mouseClick(Find<QCheckBox>("CheckBox2"), Qt::LeftButton); }},
      {"name box", [this] { QTest::keyClicks(Find<QLineEdit>("nomempg2"), "x"); }},
      {"time picker", [this] { Find<QTimeEdit>("tempstop2")->setTime(QTime(21, 0, 0)); }},
      {"refresh button", [this] { ClickRefresh(); }},
      {"day rectangle", [this] { QTest::mouseClick(Find("Shape21"), Qt::LeftButton); }},
      {"Timer1", [this] { form_->tickTimer().Fire(); }},
  };
  for (const Handler& handler : handlers) {
    failing_.failing = true;
    EXPECT_NO_THROW(handler.run()) << handler.what;
    failing_.failing = false;
    EXPECT_EQ(errors_.TakeTexts(), std::vector<QString>{"the clock cannot be read."}) << handler.what;
  }
  // The firing that threw armed the next.
  EXPECT_TRUE(form_->tickTimer().active());
}

}  // namespace
}  // namespace planora::test
