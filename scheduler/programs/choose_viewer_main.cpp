// planora-choose-viewer FOLDER: asks the user, with a file chooser that
// opens in FOLDER, where the viewer Vidmora.exe is, and prints the chosen
// file's full name as one line. The menu's start script runs it when it
// finds no viewer in the Wine prefix, or several. Exit status 0 with an
// answer; 1 for a cancel, and where there is no screen to ask on (the
// script then works where a start without a viewer always has): a start
// at log-in must never hang on a dialog that nobody can see.

#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "broken_pipe_posix.h"

namespace {

bool IsSet(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0';
}

// A screen somebody sees: a display, and no platform that draws nowhere.
bool HasScreen() {
  const char* platform = std::getenv("QT_QPA_PLATFORM");
  if (platform != nullptr && (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0)) {
    return false;
  }
  return platform != nullptr || IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
}

}  // namespace

int main(int argc, char** argv) {
  // An answer that cannot reach the script (its pipe closed) is a cancel.
  planora::IgnoreBrokenPipe();
  if (argc != 2) {
    std::fputs("usage: planora-choose-viewer FOLDER\n", stderr);
    return 2;
  }
  if (!HasScreen()) {
    std::fputs("planora: no screen to ask on where Vidmora.exe is\n", stderr);
    return 1;
  }
  int qtArgc = 1;
  QApplication app(qtArgc, argv);
  QApplication::setApplicationName(QStringLiteral("planora"));
  QGuiApplication::setDesktopFileName(QStringLiteral("planora"));
  // The window speaks Italian: so do the chooser's own buttons and labels,
  // where Qt's translations are installed.
  QTranslator translator;
  if (translator.load(QLocale(QLocale::Italian), QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    QApplication::installTranslator(&translator);
  }

  QFileDialog dialog(nullptr, QStringLiteral("Dove si trova Vidmora.exe?"), QFile::decodeName(argv[1]));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // Windows names have no letter case: VIDMORA.EXE is the viewer too.
  dialog.setNameFilters(
      {QStringLiteral("Vidmora.exe ([Vv][Ii][Dd][Mm][Oo][Rr][Aa].[Ee][Xx][Ee])"), QStringLiteral("Tutti i file (*)")});
  dialog.setOption(QFileDialog::HideNameFilterDetails);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return 1;
  const QByteArray chosen = QFile::encodeName(dialog.selectedFiles().constFirst());
  // Each write checked: one that fails within fwrite may leave nothing for
  // the final flush to fail on.
  const bool written = std::fwrite(chosen.constData(), 1, static_cast<std::size_t>(chosen.size()), stdout) ==
                           static_cast<std::size_t>(chosen.size()) &&
                       std::fputc('\n', stdout) != EOF;
  return std::fflush(stdout) == 0 && written ? 0 : 1;
}
