#pragma once

#include <QString>
#include <string>

// Test-side conversions between the JSON module's UTF-16 text and QString.
inline std::u16string u16(const QString& text)
{
    return text.toStdU16String();
}

inline QString qs(const std::u16string& text)
{
    return QString::fromStdU16String(text);
}
