#pragma once

#include "ErrorTrap.h"

#include <QString>

// The fixed texts of the "Application Error" box. Users mail screenshots of this box to support, and
// support tells the program's routines apart by these exact spellings: change none of them.
namespace Main {

inline const QString errorBoxTitle = QStringLiteral("Application Error");

// What the location text starts with: the program's own routines, and the folder routines'.
inline const QString errorLocationPrefix = QStringLiteral("Zentavo2021/08/31");
inline const QString folderRoutinesLocationPrefix = QStringLiteral("DorvikTitle2021/08/31");

// The box's text for a failing statement: the description, the location ("in PREFIX.Module.Routine at
// line N") and where to mail a screenshot.
inline QString applicationErrorText(const ErrorReport& report, const QString& supportAddress)
{
    return report.description + QStringLiteral("\r\nin ") + report.project + u'.' + report.location
        + QStringLiteral(" at line ") + QString::number(report.line)
        + QStringLiteral("\r\rPlease email screenshot of this message to ") + supportAddress;
}

} // namespace Main
