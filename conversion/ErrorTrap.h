#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace Main {

// Thrown from a yield when the program is to end while work is under way: error traps let it through,
// so that the work unwinds, cleaning up as it goes, up to the handler that started it.
struct StopRequested
{
};

// A statement that failed inside a routine with an error trap: where, and why.
struct ErrorReport
{
    QString location; // module and routine, such as "Form1.PushButton7_Click"
    int line = 0; // the number of the failing statement within the routine
    QString description;
    QString project; // what the location text starts with (ErrorBoxTexts.h)
};

// Runs the numbered statements of one routine. A statement that throws is reported and the routine goes
// on with its next statement, as an error trap that resumes does.
class ErrorTrap
{
public:
    using Reporter = std::function<void(const ErrorReport&)>;

    // For one of the program's own routines.
    ErrorTrap(QString location, Reporter reporter);
    // For a routine whose location text starts with a project of its own.
    ErrorTrap(QString project, QString location, Reporter reporter)
        : m_project(std::move(project))
        , m_location(std::move(location))
        , m_reporter(std::move(reporter))
    {
    }

    // Runs statement number `line`; returns false when it failed (and was reported).
    template <typename Statement> bool at(int line, Statement&& statement)
    {
        try {
            std::forward<Statement>(statement)();
            return true;
        } catch (const StopRequested&) {
            throw;
        } catch (...) {
            report(line, describeCurrentException());
            return false;
        }
    }

    const QString& location() const { return m_location; }

private:
    static QString describeCurrentException();
    void report(int line, const QString& description) const;

    QString m_project;
    QString m_location;
    Reporter m_reporter;
};

} // namespace Main
