/*
 * Maps each ErrorNumber to a fixed English text. RuntimeError passes that text to
 * std::runtime_error as what() and keeps the number beside it.
 */
#include "Error.h"

const char* describeError(ErrorNumber number)
{
    switch (number) {
    case ErrorNumber::InvalidArgument:
        return "Invalid argument";
    case ErrorNumber::Overflow:
        return "Overflow";
    case ErrorNumber::SubscriptOutOfRange:
        return "Subscript out of range";
    case ErrorNumber::TypeMismatch:
        return "Type mismatch";
    case ErrorNumber::NestingTooDeep:
        return "Nesting too deep";
    case ErrorNumber::DuplicateKey:
        return "Duplicate key";
    }
    // Reached for an ErrorNumber value that no case names.
    return "Unknown error";
}

RuntimeError::RuntimeError(ErrorNumber number)
    : std::runtime_error(describeError(number))
    , m_number(number)
{
}
