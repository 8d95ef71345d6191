/*
 * Builds the traps of the program's own routines and turns whatever a failed statement threw into
 * a description, which report hands to the reporter with the trap's location, line and project.
 */
#include "ErrorTrap.h"

#include "ErrorBoxTexts.h"

#include "json/Error.h"

#include <new>
#include <stdexcept>

namespace Main {

ErrorTrap::ErrorTrap(QString location, Reporter reporter)
    : m_project(errorLocationPrefix)
    , m_location(std::move(location))
    , m_reporter(std::move(reporter))
{
}

QString ErrorTrap::describeCurrentException()
{
    // Rethrows the exception being handled so its type picks the text, which works only inside a
    // catch handler, as at() calls it.
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return QStringLiteral("Out of memory");
    } catch (const RuntimeError& error) {
        return QString::fromStdString(error.description());
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    } catch (...) {
        return QStringLiteral("Unexpected error");
    }
}

void ErrorTrap::report(int line, const QString& description) const
{
    m_reporter(ErrorReport { m_location, line, description, m_project });
}

} // namespace Main
