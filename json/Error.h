#pragma once

#include <stdexcept>
#include <string>

// Numbered run-time errors raised by the library code and shown by the window's error box.
enum class ErrorNumber : int {
    InvalidArgument = 5,
    Overflow = 6,
    SubscriptOutOfRange = 9,
    TypeMismatch = 13,
    NestingTooDeep = 28,
    DuplicateKey = 457,
};

// An error with a number and a short description (the description comes from one table, see Error.cpp).
class RuntimeError : public std::runtime_error
{
public:
    explicit RuntimeError(ErrorNumber number);

    ErrorNumber number() const { return m_number; }
    // The description as plain ASCII text.
    std::string description() const { return what(); }

private:
    ErrorNumber m_number;
};

// The description text of an error number.
const char* describeError(ErrorNumber number);
