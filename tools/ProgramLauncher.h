#pragma once
// Starts the desktop's stand-in for a row of the launch table: the first
// candidate found on PATH, detached, each press a new instance. When none is
// installed, or the one found will not start, the user is told so.

#include "tools/LaunchTable.h"

class QWidget;

// True when a program was started.
bool launch(QWidget* parent, LaunchTable::Command command);
