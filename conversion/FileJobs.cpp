#include "FileJobs.h"

#include "ConversionRun.h"
#include "PathKeys.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace Main {
namespace {

// What the run's host says of the files, asked once, on the run's thread: hosts are not asked from the
// workers.
struct RunAnswers
{
    std::vector<QString> items;
    std::vector<std::exception_ptr> itemFaults; // where asking for an item failed
    std::vector<QString> outputFolders; // below the output folder, by item
    SaveChoice choice = SaveChoice::Unset;
    QString folder;
    StandardStreams streams;
};

RunAnswers askHost(ConversionHost& host, int fileCount)
{
    RunAnswers answers;
    answers.items.resize(static_cast<size_t>(fileCount));
    answers.itemFaults.resize(static_cast<size_t>(fileCount));
    answers.outputFolders.resize(static_cast<size_t>(fileCount));
    for (int number = 1; number <= fileCount; ++number) {
        try {
            answers.items[static_cast<size_t>(number - 1)] = host.itemText(number);
            answers.outputFolders[static_cast<size_t>(number - 1)] = host.itemOutputFolder(number);
        } catch (...) {
            answers.itemFaults[static_cast<size_t>(number - 1)] = std::current_exception();
        }
    }
    answers.choice = host.saveChoice();
    answers.folder = host.folderText();
    answers.streams = host.standardStreams();
    return answers;
}

// The host of one file's conversion on a worker: it answers from the run's answers and keeps what it is
// told, to tell the run's host later. A file's own progress is not kept: with several files under way it
// says nothing.
class FileRecorder : public ConversionHost
{
public:
    FileRecorder(const RunAnswers& answers, const std::atomic<bool>& stopping)
        : m_answers(answers)
        , m_stopping(stopping)
    {
    }

    int itemCount() const override { return static_cast<int>(m_answers.items.size()); }
    QString itemText(int index) const override
    {
        const auto at = static_cast<size_t>(index - 1);
        if (m_answers.itemFaults[at])
            std::rethrow_exception(m_answers.itemFaults[at]);
        return m_answers.items[at];
    }
    // Read by the run before its files, never by a file's conversion.
    QString delimiter() const override { return {}; }
    CsvOptions csvOptions() const override { return {}; }
    SaveChoice saveChoice() const override { return m_answers.choice; }
    QString folderText() const override { return m_answers.folder; }
    QString itemOutputFolder(int index) const override
    {
        return m_answers.outputFolders[static_cast<size_t>(index - 1)];
    }
    StandardStreams standardStreams() override { return m_answers.streams; }

    void fileStarted(int number, int count, const QString& inputPath) override
    {
        keep([=](ConversionHost& host) { host.fileStarted(number, count, inputPath); });
    }
    void runProgressed(double percent) override
    {
        keep([=](ConversionHost& host) { host.runProgressed(percent); });
    }
    void fileProgressed(double) override { }
    void captionChanged(const QString& caption) override
    {
        keep([=](ConversionHost& host) { host.captionChanged(caption); });
    }
    void fileConverted(const ConvertedFile& file) override
    {
        keep([=](ConversionHost& host) { host.fileConverted(file); });
    }
    void reportError(const ErrorReport& report) override
    {
        keep([=](ConversionHost& host) { host.reportError(report); });
    }
    void runFinished(const RunSummary&) override { }
    void showMessage(RunMessage) override { }
    // A stop reaches every file under way here, before its output is put in place.
    void yield() override
    {
        if (m_stopping)
            throw StopRequested();
    }
    void pause(double) override { }

    void tell(ConversionHost& host) const
    {
        for (const auto& event : m_events)
            event(host);
    }

private:
    template <typename Event> void keep(Event&& event) { m_events.emplace_back(std::forward<Event>(event)); }

    const RunAnswers& m_answers;
    const std::atomic<bool>& m_stopping;
    std::vector<std::function<void(ConversionHost&)>> m_events;
};

// What a file reads and writes, as keys (see PathKeys).
struct FilePaths
{
    QString inputKey;
    QString outputKey;
    bool alone = false; // the standard streams
};

// What file `number` reads and writes.
FilePaths filePathsOf(const RunAnswers& answers, int number, const QString& extension, PathKeys& keys)
{
    const auto at = static_cast<size_t>(number - 1);
    const QString& item = answers.items[at];
    FilePaths paths;
    if (answers.itemFaults[at] || item.isEmpty())
        return paths;
    if (item == standardStreamItem && answers.streams.input && answers.streams.output) {
        paths.alone = true;
        return paths;
    }
    paths.inputKey = keys.keyOf(item);
    paths.outputKey
        = keys.keyOf(outputPathFor(item, answers.choice, answers.folder, extension, answers.outputFolders[at]));
    return paths;
}

// The files under way, and whose turn it is. Files start in list order: each waits until the one
// before it has started.
class Turns
{
public:
    // Whether file `number`, which reads and writes `file`, may start now: the one before it has
    // started, nothing under way writes what it reads or writes, or reads what it writes, and neither it
    // nor a file under way must be alone.
    bool mayStart(int number, const FilePaths& file) const
    {
        if (number != m_started + 1)
            return false;
        if (file.alone)
            return m_underWay == 0;
        if (m_aloneUnderWay)
            return false;
        return !m_writing.contains(file.outputKey) && !m_reading.contains(file.outputKey)
            && !m_writing.contains(file.inputKey);
    }
    void start(int number, const FilePaths& file)
    {
        m_started = number;
        change(file, 1);
    }
    void finish(const FilePaths& file) { change(file, -1); }

private:
    void change(const FilePaths& file, int step)
    {
        m_underWay += step;
        if (file.alone)
            m_aloneUnderWay = step > 0;
        if (!file.outputKey.isEmpty())
            count(m_writing, file.outputKey, step);
        if (!file.inputKey.isEmpty())
            count(m_reading, file.inputKey, step);
    }
    static void count(QHash<QString, int>& counts, const QString& key, int step)
    {
        if ((counts[key] += step) == 0)
            counts.remove(key);
    }

    int m_started = 0; // the last file started
    QHash<QString, int> m_writing;
    QHash<QString, int> m_reading;
    int m_underWay = 0;
    bool m_aloneUnderWay = false;
};

// How often the run's thread tells the host what is done: often enough for a progress line.
constexpr std::chrono::milliseconds lookInterval(20);

struct FileResult
{
    std::unique_ptr<FileRecorder> recorder;
    bool converted = false;
};

} // namespace

FileJobs::FileJobs(ConversionHost& host, int jobs)
    : m_host(host)
    , m_jobs(std::max(jobs, 1))
{
}

void FileJobs::run(int fileCount, const QString& extension, const ConvertFile& convert, RunSummary& summary)
{
    const RunAnswers answers = askHost(m_host, fileCount);

    std::mutex mutex;
    std::condition_variable turnChanged; // workers wait for a file they may start
    std::condition_variable fileDone; // the run's thread waits for results
    Turns turns;
    std::vector<std::optional<FileResult>> results(static_cast<size_t>(fileCount));
    std::atomic<int> next = 1; // the next file a worker takes
    int done = 0;
    std::exception_ptr failure; // what a worker could not handle
    std::atomic<bool> stopping = false;

    const auto work = [&] {
        PathKeys keys;
        for (;;) {
            // A file's paths are worked out before its turn, while the other workers convert.
            const int number = next++;
            if (number > fileCount)
                return;
            const FilePaths paths = filePathsOf(answers, number, extension, keys);
            std::unique_lock lock(mutex);
            turnChanged.wait(lock, [&] { return stopping || turns.mayStart(number, paths); });
            if (stopping)
                return;
            turns.start(number, paths);
            turnChanged.notify_all();
            lock.unlock();
            FileResult result { std::make_unique<FileRecorder>(answers, stopping), false };
            std::exception_ptr fault;
            try {
                result.converted = convert(*result.recorder, number);
            } catch (...) {
                fault = std::current_exception();
            }
            lock.lock();
            turns.finish(paths);
            if (fault) {
                // A stop's own unwinding is no failure of the run.
                if (!failure && !stopping)
                    failure = fault;
                stopping = true;
            } else {
                results[static_cast<size_t>(number - 1)] = std::move(result);
            }
            ++done;
            turnChanged.notify_all();
            // The run's thread looks in now and then; waking it for every small file would cost more than
            // the file.
            if (done == fileCount || failure)
                fileDone.notify_all();
        }
    };

    std::vector<std::jthread> workers;
    const int workerCount = std::min(m_jobs, fileCount);
    workers.reserve(static_cast<size_t>(workerCount));
    const auto stopWorkers = [&] {
        {
            const std::lock_guard guard(mutex);
            stopping = true;
        }
        turnChanged.notify_all();
        workers.clear(); // joins
    };
    try {
        for (int worker = 0; worker < workerCount; ++worker)
            workers.emplace_back(work);
        int told = 0; // files whose results the host has heard, in list order
        int doneTold = 0;
        while (told < fileCount) {
            std::vector<FileResult> ready;
            int doneNow = 0;
            {
                std::unique_lock lock(mutex);
                fileDone.wait_for(lock, lookInterval, [&] { return failure || done == fileCount; });
                if (failure)
                    std::rethrow_exception(failure);
                doneNow = done;
                for (size_t at = static_cast<size_t>(told); at < results.size() && results[at]; ++at) {
                    ready.push_back(std::move(*results[at]));
                    results[at].reset();
                }
            }
            // The host may ask for a stop here.
            m_host.yield();
            for (const FileResult& result : ready) {
                result.recorder->tell(m_host);
                ++(result.converted ? summary.converted : summary.failed);
                ++told;
            }
            if (doneNow != doneTold)
                m_host.filesDone(doneNow, fileCount);
            doneTold = doneNow;
        }
    } catch (...) {
        stopWorkers();
        throw;
    }
    stopWorkers();
}

} // namespace Main
