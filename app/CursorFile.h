#pragma once

#include <QCursor>
#include <QString>

#include <optional>

// A pointer from a cursor file (.cur, with its hot spot) or an icon file (.ico, pointing at its centre),
// or nothing when it cannot be read.
std::optional<QCursor> loadCursorFile(const QString& path);
