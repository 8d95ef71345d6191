#pragma once

#include <QStringList>

// The command-line converter: `zentavo-convert [options] FILE|FOLDER...`.
// Returns the exit status: 0 when every file converted, 1 when any failed, 2 for a usage error.
// Needs a QCoreApplication.
int runConvertCommand(const QStringList& arguments);
