// Writes the program's icon as a PNG of one size, for the icon theme's fixed sizes:
//   zentavo-render-icon SIZE FILE
#include "app/DrawnIcons.h"

#include <QGuiApplication>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Rendering needs no display; the build may have none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    const int size = arguments.size() == 3 ? arguments[1].toInt() : 0;
    if (size <= 0) {
        std::fputs("usage: zentavo-render-icon SIZE FILE\n", stderr);
        return 2;
    }
    if (!drawnImage(applicationIconDrawing, size).save(arguments[2], "PNG")) {
        std::fprintf(stderr, "zentavo-render-icon: cannot write %s\n", qPrintable(arguments[2]));
        return 1;
    }
    return 0;
}
