#pragma once

#include <QString>

#include <stdexcept>

namespace Main {

// A file that could not be read or written. The text names the file and says what went wrong.
class FileError : public std::runtime_error
{
public:
    explicit FileError(const QString& text)
        : std::runtime_error(text.toStdString())
    {
    }
};

} // namespace Main
