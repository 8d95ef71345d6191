#pragma once

#include <QIcon>
#include <QImage>

// Our own drawings, kept as SVG in resources/ and rendered here, so that no image plugin is needed.

// The drawing `resource` (":/zentavo.svg") as an image `size` pixels square.
QImage drawnImage(const QString& resource, int size);
// The drawing at the sizes a desktop shows icons in.
QIcon drawnIcon(const QString& resource);

// The program's icon: a sheet whose braces of JSON turn into rows. The window and the installed icon
// theme's fixed sizes are rendered from it.
inline const QString applicationIconDrawing = QStringLiteral(":/zentavo.svg");
