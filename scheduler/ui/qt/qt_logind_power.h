#pragma once
// The computer's sleep on Linux: a logind inhibitor lock, asked for over the
// system bus with Qt's D-Bus module, keeps the computer awake; the next wake
// time goes to the next-wake file for the administrator's wake helper (an
// unprivileged program cannot set the wake alarm).
//
// The lock is asked for without waiting: the answer comes later through the
// event loop. Without a system bus, without logind, or when logind refuses
// (polkit may refuse an inactive or remote session), no lock is held and
// the answer says why.

#include <QDBusUnixFileDescriptor>
#include <QObject>
#include <optional>
#include <string>

#include "next_wake_file.h"
#include "power.h"

class QDBusPendingCallWatcher;

namespace planora::ui {

class QtLogindPower final : public QObject, public Power {
  Q_OBJECT

 public:
  explicit QtLogindPower(NextWakeFile wakeFile, QObject* parent = nullptr);
  // The lock, if held, goes with its descriptor.
  ~QtLogindPower() override;

  // org.freedesktop.login1.Manager.Inhibit("sleep:idle", "planora", why, "block").
  void HoldAwake(const std::string& why, Answer answer) override;
  // Closes the lock's descriptor, which ends the lock; an answer still on its
  // way is dropped, and its descriptor with it.
  void ReleaseAwake() override;
  void WakeAt(std::optional<long long> utcSeconds) override { wakeFile_.Write(utcSeconds); }
  long long UtcSecondsOf(const DateTime& local) override;

 private:
  NextWakeFile wakeFile_;
  QDBusUnixFileDescriptor lock_;
  QDBusPendingCallWatcher* pending_ = nullptr;  // the request on its way, if any
};

}  // namespace planora::ui
