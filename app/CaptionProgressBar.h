#pragma once

#include <QProgressBar>

// A progress bar that shows its caption exactly as set: Qt's bar reads the caption as a format and
// puts numbers in place of "%p", "%v" and "%m", which file names may hold. The window's captions never
// show the numbers.
class CaptionProgressBar : public QProgressBar
{
    Q_OBJECT

public:
    using QProgressBar::QProgressBar;

    QString text() const override { return format(); }
};
