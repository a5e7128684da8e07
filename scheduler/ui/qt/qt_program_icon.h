#pragma once
// planora's icon for the Qt program: the pictures drawn from
// packaging/planora.svg at build time, built into the program.

#include <QIcon>

namespace planora::ui {

// The icon in every size that the build drew.
QIcon ProgramIcon();

}  // namespace planora::ui
