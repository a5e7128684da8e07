#include "qt_program_icon.h"

#include <QDir>
#include <QString>

// The resources that cmake/program_icon.cmake compiles: one PNG per size in
// :/planora-icon. A static library's resources are registered by hand, from
// outside any namespace (the macro declares the registering function).
static void RegisterIconResources() { Q_INIT_RESOURCE(planora_icon); }

namespace planora::ui {

QIcon ProgramIcon() {
  RegisterIconResources();
  const QDir pictures(QStringLiteral(":/planora-icon"));
  QIcon icon;
  for (const QString& name : pictures.entryList(QDir::Files)) icon.addFile(pictures.filePath(name));
  return icon;
}

}  // namespace planora::ui
