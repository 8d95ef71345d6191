#pragma once

#include "PathKeys.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>

namespace Main {

// The outputs a run has put in place, by the input each came from, so that one input's output never
// silently takes the place of another's. Files claim in list order: a claim waits until every file before
// it in the list is done, whichever finishes first.
class OutputClaims
{
public:
    enum class Rule {
        RefuseTaken, // a later input whose output is taken fails
        RefuseTakenSets, // ... only where related tables are involved, on either side; else it replaces
    };
    explicit OutputClaims(Rule rule);

    // File `number` (`input`, as messages name it) is about to put `outputs` in place: its own table or
    // workbook first, then its related tables. Waits until every file before it is done, calling `wait`
    // now and then (it may throw, to stop); then claims them and returns the empty text, or returns why
    // not: "PATH is already the output of OTHER".
    QString claim(int number, const QString& input, const QStringList& outputs, const std::function<void()>& wait);
    // File `number` is done, with or without a claim.
    void done(int number);

private:
    struct Claim
    {
        QString input;
        bool inSet; // with related tables
    };

    Rule m_rule;
    std::mutex m_mutex;
    std::condition_variable m_doneChanged;
    int m_allDoneBefore = 1; // every file before this one is done
    std::set<int> m_doneAhead; // done, after a file not yet done
    PathKeys m_keys;
    QHash<QString, Claim> m_claims; // by path key
};

} // namespace Main
