#pragma once

#include <QString>

#include <optional>

// File attributes as bit values: read-only 1, hidden 2, system 4, folder 16, archive 32, reparse point
// 1024. On Linux they are read off the file system: hidden for a name starting with ".", read-only when
// the user may not write it, archive for every regular file, reparse point for a symbolic link; there is
// no system bit. Nothing when the attributes cannot be read.
namespace Attribute {
inline constexpr int readOnly = 1;
inline constexpr int hidden = 2;
inline constexpr int system = 4;
inline constexpr int folder = 16;
inline constexpr int archive = 32;
inline constexpr int reparsePoint = 1024;
} // namespace Attribute

std::optional<int> fileAttributes(const QString& path);
