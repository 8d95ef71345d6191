#pragma once

#include <QString>

#include <functional>
#include <utility>

namespace Main {

// A statement that failed inside a routine with an error trap: where, and why.
struct ErrorReport {
    QString location; // module and routine, such as "Form1.PushButton7_Click"
    int line = 0;     // the number of the failing statement within the routine
    QString description;
    QString project = QStringLiteral("Zentavo2021/08/31"); // what the location text starts with
};

// Runs the numbered statements of one routine. A statement that throws is reported and the routine goes
// on with its next statement, as an error trap that resumes does.
class ErrorTrap
{
public:
    using Reporter = std::function<void(const ErrorReport&)>;

    ErrorTrap(QString location, Reporter reporter)
        : m_location(std::move(location))
        , m_reporter(std::move(reporter))
    {
    }
    // For a routine whose location text starts with a project of its own.
    ErrorTrap(QString project, QString location, Reporter reporter)
        : m_project(std::move(project))
        , m_location(std::move(location))
        , m_reporter(std::move(reporter))
    {
    }

    // Runs statement number `line`; returns false when it failed (and was reported).
    template <typename Statement>
    bool at(int line, Statement&& statement)
    {
        try {
            std::forward<Statement>(statement)();
            return true;
        } catch (...) {
            report(line, describeCurrentException());
            return false;
        }
    }

    const QString& location() const { return m_location; }

private:
    static QString describeCurrentException();
    void report(int line, const QString& description) const;

    QString m_project = ErrorReport().project;
    QString m_location;
    Reporter m_reporter;
};

} // namespace Main
