// The command line's requests reaching the real window through the
// single-copy socket: answered on the window thread, against what the
// controls hold.
#include "qt_instance_requests_posix.h"

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QTest>
#include <QTimeEdit>
#include <chrono>
#include <filesystem>
#include <future>
#include <optional>
#include <string>

#include "form_fixture.h"
#include "instance_claim_posix.h"
#include "instance_places_posix.h"
#include "instance_server_posix.h"
#include "qt_tick_timer.h"
#include "running_window_answer.h"
#include "schedule_commands.h"

namespace planora::test {
namespace {

using namespace std::chrono_literals;

class InstanceRequestsTest : public FormTest {
 protected:
  InstanceRequestsTest() {
    const std::string sockets = dir_.path().toStdString() + "/sockets";
    std::filesystem::create_directory(sockets);
    ::chmod(sockets.c_str(), 0700);
    places_ = InstancePlacesFor(registryPath_, sockets);
    server_ = InstanceServer::TryStart(places_, "/work");
  }

  void Listen() { requests_ = std::make_unique<ui::QtInstanceRequests>(*server_, *form_, form_->logic()); }

  // The command's answer, asked from another thread while this one runs
  // the window's events, as a second process would.
  CommandAnswer Ask(const std::vector<std::string>& args) {
    std::string request = CommandRequestLine(args);
    request.pop_back();
    auto answer = std::async(std::launch::async, [&] {
      return AskRunningCopy(places_.socket, request, std::chrono::steady_clock::now() + 10s);
    });
    while (answer.wait_for(10ms) != std::future_status::ready) QCoreApplication::processEvents();
    const std::optional<std::string> text = answer.get();
    if (!text) return {-1, "(no answer)"};
    return CommandAnswerOfText(*text + "\n");
  }

  InstancePlaces places_;
  std::unique_ptr<InstanceServer> server_;
  std::unique_ptr<ui::QtInstanceRequests> requests_;
};

TEST_F(InstanceRequestsTest, ListShowsWhatTheControlsHoldAndSetChangesThem) {
  StoreSchedule({{"tempstart3", "20:00:00"}, {"tempstop3", "20:30:00"}});
  WriteFile("canali.txt", "RAI1\r\nLa 7\r\n");
  Show();
  Listen();
  // Typed, not saved.
  Find<QLineEdit>("nomempg3")->clear();
  QTest::keyClicks(Find<QLineEdit>("nomempg3"), "film");

  const CommandAnswer list = Ask({"--list"});
  EXPECT_EQ(list.exitCode, 0) << list.text;
  EXPECT_NE(list.text.find("3\tonce\trecord\tno\tfilm\t20:00:00\t20:30:00\t"), std::string::npos) << list.text;
  EXPECT_EQ(Stored("nomempg3"), "auto");

  const CommandAnswer set = Ask({"--set", "3", "armed=yes", "start=21:30", "stop=23:00", "channel=La 7"});
  EXPECT_EQ(set, (CommandAnswer{0, "3\tonce\trecord\tyes\tfilm\t21:30:00\t23:00:00\tLa 7\n"}));
  EXPECT_TRUE(Find<QCheckBox>("CheckBox3")->isChecked());
  EXPECT_EQ(Find<QTimeEdit>("tempstart3")->time(), QTime(21, 30, 0));
  EXPECT_EQ(Find<QComboBox>("Csceltacanale3")->currentText(), QStringLiteral("La 7"));
  EXPECT_EQ(Stored("tempstart3"), "21:30:00");
  EXPECT_EQ(Stored("nomempg3"), "film");  // saved as "Salva" saves: the typed edit too
  EXPECT_EQ(Ask({"--set", "3", "stop=25:00"}), (CommandAnswer{1, "'25:00' is not a valid time.\n"}));
  EXPECT_TRUE(errors_.Take().empty());
}

// A window started minimised has started up: it answers --list and --set
// at once, and what --set arms fires while the window stays minimised.
TEST_F(InstanceRequestsTest, AWindowStartedMinimisedAnswersAndFires) {
  StoreSchedule({{"Csceltacanale3", "RAI1"}});
  WriteFile("canali.txt", "RAI1\r\n");
  MakeForm().showMinimized();
  Listen();

  const CommandAnswer list = Ask({"--list"});
  EXPECT_EQ(list.exitCode, 0) << list.text;
  EXPECT_NE(list.text.find("3\tonce\trecord\tno\tauto\t00:00:00\t00:00:00\tRAI1\n"), std::string::npos) << list.text;
  const CommandAnswer set = Ask({"--set", "3", "armed=yes", "start=12:00:05", "stop=12:30"});
  EXPECT_EQ(set, (CommandAnswer{0, "3\tonce\trecord\tyes\tauto\t12:00:05\t12:30:00\tRAI1\n"}));
  EXPECT_EQ(Stored("attivazione3"), "-1");
  EXPECT_TRUE(Find<QCheckBox>("CheckBox3")->isChecked());

  clock_.Set(TimeOfDay::FromHms(12, 0, 5));
  form_->tickTimer().Fire();
  EXPECT_EQ(
      launches_,
      (std::vector<std::pair<std::string, std::string>>{{"../Vidmora.exe", "/Minimize /CH:\"RAI1\" /StartRecord"}}));
  EXPECT_TRUE(form_->isMinimized());
  EXPECT_TRUE(errors_.Take().empty());
}

}  // namespace
}  // namespace planora::test
