#include "qt_headless.h"

#include <QGuiApplication>
#include <QString>
#include <QtGlobal>
#include <array>
#include <cstdio>
#include <string_view>

#include "form_layout_table.h"

namespace planora::ui {

namespace {

// What the offscreen platform says about itself: true, and nothing to act on.
constexpr std::array<std::string_view, 2> kOffscreenNoise = {
    "QStandardPaths: XDG_RUNTIME_DIR not set",
    "This plugin does not support propagateSizeHints()",
};

QtMessageHandler previousHandler = nullptr;

void FilterNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg || type == QtDebugMsg || type == QtInfoMsg) {
    const QByteArray text = message.toUtf8();
    for (std::string_view noise : kOffscreenNoise) {
      if (std::string_view(text.constData(), static_cast<std::size_t>(text.size())).starts_with(noise)) return;
    }
  }
  if (previousHandler != nullptr) previousHandler(type, context, message);
}

}  // namespace

bool RunsWithoutScreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

void ReportOnStandardError(const std::string& text) {
  const std::string line = std::string(kApplicationTitle) + ": " + text + "\n";
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
}

void QuietenOffscreenNoise() {
  // Decided before the application exists: its construction already warns.
  if (qgetenv("QT_QPA_PLATFORM") != "offscreen" || previousHandler != nullptr) return;
  previousHandler = qInstallMessageHandler(FilterNoise);
}

}  // namespace planora::ui
