#pragma once

#include <QStringList>

// The command-line converter: `zentavo-convert [--delimiter TEXT] [--output-dir DIR] FILE...`.
// Returns the exit status: 0 when every file converted, 1 when any failed, 2 for a usage error.
// Needs a QCoreApplication.
int runConvertCommand(const QStringList& arguments);
