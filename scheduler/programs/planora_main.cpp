// planora: the daily recording scheduler. One window, QtSchedulerWindow,
// holds the schedule; its one-second timer fires the stored slots.

#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "broken_pipe_posix.h"
#include "command_line_posix.h"
#include "command_wire.h"
#include "form_layout_table.h"
#include "history_file.h"
#include "instance_claim_posix.h"
#include "launcher.h"
#include "locale_format.h"
#include "next_wake_file.h"
#include "qt_desktop_notifier.h"
#include "qt_headless.h"
#include "qt_instance_requests_posix.h"
#include "qt_logind_power.h"
#include "qt_program_end.h"
#include "qt_program_icon.h"
#include "qt_scheduler_window.h"
#include "registry_sqlite.h"
#include "scheduler_window.h"
#include "signal_bridge_posix.h"
#include "system_clock.h"
#include "text_files.h"
#include "working_folder.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// Without a display the scheduler still has to fire its schedule: it runs on
// Qt's offscreen platform then, window and all.
void UseOffscreenWithoutDisplay() {
  if (IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || std::getenv("QT_QPA_PLATFORM") != nullptr) return;
  std::fputs("planora: no display (DISPLAY and WAYLAND_DISPLAY are unset); running without a window on screen\n",
             stderr);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// The window's repaints are small: the clock display each second, a box or
// two after an edit. Over X11, shared-memory images make Qt wait for the
// server to be done with one before it paints the next, a round trip that
// wakes two threads every second; plain image requests need no answer and
// cost no more at this size. Asked of Qt's own connection only: the programs
// that planora starts do not inherit it.
class PlainX11Images {
 public:
  PlainX11Images() : set_(std::getenv(kName) == nullptr) {
    if (set_) setenv(kName, "1", 1);
  }
  PlainX11Images(const PlainX11Images&) = delete;
  PlainX11Images& operator=(const PlainX11Images&) = delete;
  // Once the application has connected to the display.
  void Forget() {
    if (set_) unsetenv(kName);
    set_ = false;
  }

 private:
  static constexpr const char* kName = "QT_XCB_NO_MITSHM";
  bool set_;
};

// How long a start waits for a copy that is ending (its last save) to go.
constexpr std::chrono::seconds kEndingPatience{10};

// One planora per store: this start runs (with the server, or unguarded
// when the lock's own file cannot be made), or another copy runs and the
// start ends with `exitCode`.
struct StoreClaim {
  std::unique_ptr<planora::InstanceServer> server;
  std::optional<int> exitCode;
};

StoreClaim ClaimTheStore() {
  using namespace planora;
  std::optional<UserStorePlacesFound> found;
  try {
    found = UserStorePlaces();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "planora: %s; nothing keeps a second copy from running\n", error.what());
    return {};
  }
  try {
    InstanceClaim claim = ClaimInstance(
        found->places, std::filesystem::current_path().string(), kEndingPatience,
        [] { std::fputs("planora: waiting for the running copy to end\n", stderr); }, InstanceServer::SameUser,
        UserOtherSockets());
    if (claim.server) {
      if (!found->noSocket.empty()) {
        std::fprintf(stderr, "planora: %s; later starts and commands cannot reach this copy\n",
                     found->noSocket.c_str());
      }
      return {std::move(claim.server), std::nullopt};
    }
    std::fprintf(stderr, "planora is already running in %s\n", claim.runningFolder.c_str());
    return {nullptr, 0};
  } catch (const std::exception& error) {
    if (!found->noSocket.empty()) {
      std::fprintf(stderr, "planora: %s: %s\n", error.what(), found->noSocket.c_str());
    } else {
      std::fprintf(stderr, "planora: %s\n", error.what());
    }
    return {nullptr, 1};
  }
}

}  // namespace

int main(int argc, char** argv) {
  using namespace planora;
  // Before the first line is written: standard output and error may be a
  // pipe that nobody reads any more (`planora 2>&1 | tee log` whose tee
  // ended, a session manager's log), and a write into it must lose only that
  // line, never the recordings after it.
  IgnoreBrokenPipe();
  // A file-size limit (ulimit -f, as services and quotas set) must not kill
  // the scheduler at the save before a recording: ignored, the signal turns
  // into EFBIG, and each write past the limit fails on its own error path.
  std::signal(SIGXFSZ, SIG_IGN);
  // planora's own arguments begin with "--"; those that a desktop or a
  // session manager adds do not, and the window starts as ever. A command
  // runs before any display is looked for, and prints only its answer.
  const std::vector<std::string> args = OwnArguments(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
  if (!args.empty()) return RunCommandLine(args);
  UseOffscreenWithoutDisplay();
  // First of all, and kept to the very end: the lock goes after the last save.
  StoreClaim store = ClaimTheStore();
  if (store.exitCode) return *store.exitCode;

  // Qt is given the program name alone: no argument of a session manager's
  // reaches it.
  int qtArgc = argc > 0 ? 1 : 0;
  ui::QuietenOffscreenNoise();
  PlainX11Images plainImages;
  QApplication app(qtArgc, argv);
  plainImages.Forget();
  // The application's name, not its display name: X11 would append a display
  // name to the window's own caption.
  QApplication::setApplicationName(
      QString::fromUtf8(ui::kApplicationTitle.data(), static_cast<qsizetype>(ui::kApplicationTitle.size())));
  // planora's icon: X11 takes it from the window; Wayland from the desktop
  // entry that the package installs as planora.desktop.
  QApplication::setWindowIcon(ui::ProgramIcon());
  QGuiApplication::setDesktopFileName(QStringLiteral("planora"));
  // The window only ever hides for good when the program ends.
  app.setQuitOnLastWindowClosed(false);
  ui::SignalBridge signalBridge({SIGTERM, SIGINT, SIGHUP});

  SystemClock clock;
  DiskTextFiles files;
  WindowServices services{
      .clock = clock,
      .files = files,
      .makeRegistry = [] { return std::make_unique<SqliteRegistry>(DefaultRegistryPath()); },
      .launch = [](const std::string& file, const std::string& parameters) { return Launch(file, parameters); },
      .format = ReadLocaleTimeFormat(),
  };
  services.fullPath = FullPath;
  services.reportError = SayOnStandardError;
  HistoryFile history(DefaultHistoryPath());
  services.history = &history;
  // Before the window, which lets go of its requests when it goes.
  ui::QtLogindPower power{NextWakeFile(DefaultNextWakePath())};
  services.power = &power;
  // A recording that fails is told on the desktop at once.
  ui::QtDesktopNotifier notifier;
  services.notify = [&notifier](const std::string& summary, const std::string& body) {
    notifier.Notify(summary, body);
  };
  ui::QtSchedulerWindow form(services);
  if (ui::RunsWithoutScreen()) {
    // Nobody sees the window: it keeps still, so that running costs next
    // to nothing between the seconds that fire (no caret blinking in the
    // focused box, no clock display set every second).
    QApplication::setCursorFlashTime(0);
    form.RunWithoutScreen();
  }
  // Later starts of the same store show this window. At a terminating
  // signal it stops answering before the session's save, which this
  // connection, made before the program end's own, comes ahead of.
  std::unique_ptr<ui::QtInstanceRequests> requests;
  if (store.server && store.server->ReadySocket() >= 0) {
    requests = std::make_unique<ui::QtInstanceRequests>(*store.server, form, form.logic());
    QObject::connect(&signalBridge, &ui::SignalBridge::received, requests.get(),
                     [&requests] { requests->StopListening(); });
  }
  ui::QtProgramEnd programEnd(app, form, signalBridge, [&requests] {
    if (requests) requests->StopListening();
    QCoreApplication::exit(0);
  });

  form.show();
  // A session that ended while start-up's error box was open ends here.
  if (form.sessionEnded()) return 0;
  return app.exec();
}
