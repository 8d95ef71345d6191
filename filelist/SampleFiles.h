#pragma once

#include "FileListItems.h"

#include <QString>
#include <QStringList>

#include <functional>

// The example files kept in the folder "Samples" beside the program, and the scrambled record of
// their paths that the settings keep.

// The key both ways of scrambling use.
inline const QString sampleKey = QStringLiteral("tembrile");

// Scrambles the text's bytes in the system's encoding (each 1 to 255) against the key: each byte plus
// the key's next byte, wrapping past 255. The result's characters carry the scrambled byte values.
// `yield` runs once per byte.
QString ScrambleText(const QString& sText, const QString& sKey, const std::function<void()>& yield);

// The reverse of ScrambleText with the same key.
QString UnscrambleText(const QString& sText, const QString& sKey, const std::function<void()>& yield);

// The full paths of the files in the sample folder of `programFolder`, joined by "|".
QString samplePathList(const QString& programFolder);

// Appends each path of the "|"-separated list whose file exists and that the list does not hold yet.
void addSampleFiles(const QString& pathList, FileListItems& items);
