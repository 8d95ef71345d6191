#pragma once

#include <QString>

// Path helpers of the Main module. Paths are plain texts: nothing is made absolute, canonical or
// case-folded. Positions and separators follow the platform (see below), and no helper keeps state.
namespace Main {

// The one place that knows the platform's path syntax.
#ifdef Q_OS_WIN
inline constexpr QChar pathSeparator = u'\\';
// Windows has network paths (\\server\share), whose leading doubled separator must survive collapsing.
inline constexpr bool hasNetworkPaths = true;
#else
inline constexpr QChar pathSeparator = u'/';
inline constexpr bool hasNetworkPaths = false;
#endif

// The text after the last separator; a path without one is returned whole.
QString GetFileName(const QString& sPath);

// The text up to and including the last separator; the empty text when there is none.
QString GetFolderPath(const QString& sPath);

// The name without its last extension. A name whose only dot is its first character keeps it.
QString RemoveExtension(const QString& sName);

// Doubled separators become one, in one pass left to right (three in a row become two). Where the
// platform has network paths, any run of leading separators becomes exactly two.
QString CollapseBackslashes(const QString& sPath);

// True when the path's attributes can be read and it is a folder. Never an error.
bool FolderExists(const QString& sPath);

} // namespace Main
