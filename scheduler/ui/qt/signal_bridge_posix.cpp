#include "signal_bridge_posix.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <cerrno>
#include <stdexcept>
#include <string>

namespace planora::ui {

namespace {

// The pipe's write end, for the handler; -1 while no bridge exists.
volatile sig_atomic_t writeEnd = -1;

extern "C" void WriteSignalNumber(int signalNumber) {
  const int savedErrno = errno;
  const int fd = writeEnd;
  if (fd >= 0) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // A full pipe already holds a wake-up: dropping this one loses nothing
    // the window would act on differently.
    [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
  }
  errno = savedErrno;
}

}  // namespace

SignalBridge::SignalBridge(std::initializer_list<int> signalNumbers, QObject* parent)
    : QObject(parent), signals_(signalNumbers) {
  if (writeEnd >= 0) throw std::runtime_error("A signal bridge exists already");
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) throw std::runtime_error("Cannot create the signal pipe");
  readEnd_ = fds[0];
  writeEnd = fds[1];

  notifier_ = new QSocketNotifier(readEnd_, QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, &SignalBridge::Drain);

  struct sigaction action {};
  action.sa_handler = WriteSignalNumber;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : signals_) {
    if (::sigaction(signalNumber, &action, nullptr) != 0) {
      Release();
      throw std::runtime_error("Cannot handle signal " + std::to_string(signalNumber));
    }
  }
}

SignalBridge::~SignalBridge() { Release(); }

// Puts the default handlers back, then closes the pipe.
void SignalBridge::Release() {
  if (notifier_) notifier_->setEnabled(false);
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : signals_) ::sigaction(signalNumber, &action, nullptr);
  const int fd = writeEnd;
  writeEnd = -1;
  if (fd >= 0) ::close(fd);
  if (readEnd_ >= 0) ::close(readEnd_);
  readEnd_ = -1;
}

void SignalBridge::Drain() {
  unsigned char bytes[64];
  for (;;) {
    const ssize_t count = ::read(readEnd_, bytes, sizeof bytes);
    if (count <= 0) break;
    for (ssize_t i = 0; i < count; ++i) emit received(bytes[i]);
  }
}

}  // namespace planora::ui
