#pragma once
// The window resources made at start-up: the application icon and the
// textured background brush of the main window (drawn, so an installation
// needs no file for them).

#include <QBrush>
#include <QIcon>

namespace wb {

QIcon applicationIcon();
QBrush backgroundBrush();

}  // namespace wb
