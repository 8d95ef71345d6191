#pragma once

#include "ConversionHost.h"

#include <functional>

namespace Main {

// Converts a run's files several at once, each on a worker thread with a host of its own that answers
// from what the run's host said at the start and keeps what the file's conversion tells it. The run's
// host hears of each file in list order, as a run of one file at a time would tell it, and of every file
// done as it is done. Files that would write the same output, or read what another writes, take their
// turns in list order, so the later one's output is the one left; the standard streams are converted
// alone.
class FileJobs
{
public:
    // Converts file `number` of the run, telling `fileHost`; false when it failed.
    using ConvertFile = std::function<bool(ConversionHost& fileHost, int number)>;

    FileJobs(ConversionHost& host, int jobs);

    // Converts files 1 to `fileCount`, whose outputs end with `extension`, and counts them in `summary`.
    // A stop asked for by the host's yield ends the files under way at their next yield and is thrown on.
    void run(int fileCount, const QString& extension, const ConvertFile& convert, RunSummary& summary);

private:
    ConversionHost& m_host;
    int m_jobs;
};

} // namespace Main
