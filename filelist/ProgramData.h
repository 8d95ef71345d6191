#pragma once

#include <QString>

// Where the program's own data is: the sample folder, the pointers, the skin file. Beside the program
// first, as in the build tree and on Windows; then where an installed Linux layout puts it, in
// ../share/zentavo/ from the program's folder.
namespace ProgramData {

// The path of `name` ("Samples", "HAND-M.CUR", "x/o.cjs") for the program in `programFolder`: beside
// the program when it is there or nowhere, else in the installed data folder when it is there.
QString path(const QString& programFolder, const QString& name);

} // namespace ProgramData
