#include "DesktopPlatform.h"
#include "Form1.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    DesktopPlatform platform;
    Form1 window(platform,
        Form1Settings { QCoreApplication::applicationDirPath(), QStringLiteral(ZENTAVO_SUPPORT_ADDRESS),
            QStringLiteral(ZENTAVO_HOME_PAGE) });
    window.setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint
        | Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint);
    window.Form_Load();
    window.move(window.screen()->availableGeometry().center() - window.rect().center());
    window.show();
    return app.exec();
}
