#pragma once

#include "ErrorTrap.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QIODevice;

namespace Main {

// The messages a conversion run shows.
enum class RunMessage {
    NoFilesAdded,
    FolderDoesNotExist,
    TableNeedsDelimiter,
    TableDelimiterUnusable,
    Done,
    Stopped, // the user stopped the run before its last file
};

// How a CSV file is laid out.
enum class CsvLayout {
    TwoLines, // member names on the first line, values on the second, by the text rules of the flattening
    Table, // one row per record under a header of all keys (RFC 4180)
    Workbook, // the same table as an Excel workbook (.xlsx), every cell of its JSON type
};

struct CsvOptions
{
    CsvLayout layout = CsvLayout::TwoLines;
    bool byteOrderMark = false; // the file starts with the UTF-8 byte-order mark, for Excel
    QString keySeparator = QStringLiteral("."); // the table's names of nested keys are joined with it
    // Where the table's records are, as a JSON Pointer into each top-level value; none: found.
    std::optional<QString> recordsAt;
    // The table's string cells that a spreadsheet would take for formulas start with "'".
    bool guardFormulas = false;
    // The most columns a table may have (a workbook's sheet holds no more than the default).
    size_t maxColumns = 16384;
    // Lists of objects as tables of their own, related to their records by row numbers.
    bool listsAsTables = false;
    // A list whose elements each get a row (its key, names joined with the key separator); none: no list.
    std::optional<QString> unwind;
    // Every file's records into one table at this path (a table layout's; "-": the standard output, for
    // CSV), each row naming its file; none: a table per file.
    std::optional<QString> combineInto;
};

// What a user can do about a table that is too wide, in the words of the host that offers it.
enum class WayOut {
    RecordsByName, // take each member of an object as a record
    MoreColumns, // raise the column limit
    ListsAsTables, // put lists in tables of their own
};

// Whether a table can use `delimiter`: a CSV reader could not tell one holding a quote or a line break
// from the quoting and the rows.
bool isTableDelimiter(const QString& delimiter);

// The text of a run message, as the user sees it.
QString messageText(RunMessage message);

// Records the table found inside an object: how many, and where (a JSON Pointer).
struct RecordsPlace
{
    uint64_t count = 0;
    QString pointer;
};
struct RecordsFound : RecordsPlace
{
    QList<RecordsPlace> passedOver; // other arrays of records in the object, in the order of the text
};

// A number as messages give it, its digits grouped: "1,940".
QString groupedNumber(uint64_t number);

// "20 records found at /data (also at /includes/users: 30)"
QString describeRecordsFound(const RecordsFound& found);

// Something true of a converted file that the user should know (its CSV was written).
struct FileNote
{
    enum class Kind {
        Malformed, // not strict JSON: converted leniently
        ColumnsApart, // the two lines split into different numbers of fields; the table would not
        ColumnsApartMalformed, // the same in a file that is not strict JSON, which the table refuses
        NumberLeftOut, // a number too large for the two lines was left out; the table keeps it
        Encoding, // bytes that are not UTF-8, or units that are not UTF-16, read as U+FFFD
        NoValues, // no JSON at all
        TableWarning, // something the table layout met
        NamesRunTogether, // a table column got two values; another key separator keeps them apart
        WideList, // one list made many columns; lists as tables would put it in a table of its own
    };
    Kind kind;
    QString text; // "line 1, column 8: a lone surrogate was written as U+FFFD"
};

// A file whose CSV was written.
struct ConvertedFile
{
    QString inputPath;
    QString outputPath;
    std::optional<RecordsFound> recordsFound; // the table's records were inside an object
    // The related tables written beside the output (lists as tables): their files' names, or their sheets
    // ("sheet \"items\"").
    QStringList relatedTables;
    QList<FileNote> notes;
};

// "1 related table", and their names: "orders.items.csv" (three by name, then "N more").
QString countRelatedTables(const ConvertedFile& file);
QString nameRelatedTables(const ConvertedFile& file);

// The streams that the list item "-" stands for, where a host has them: its JSON is read from `input`
// and its CSV written to `output`.
struct StandardStreams
{
    QIODevice* input = nullptr;
    QIODevice* output = nullptr;
};

// The list item that stands for the standard streams.
inline const QString standardStreamItem = QStringLiteral("-");

// Where results go.
enum class SaveChoice {
    ToFolder, // the output folder
    BesideInput, // the folder of each input file
    Unset, // neither: the bare name, in the current folder
};

// How a run ended.
struct RunSummary
{
    enum class Outcome {
        AlreadyRunning, // a run was under way; nothing happened
        NoFiles,
        NoFolder,
        NoDelimiter, // the table layout needs one
        UnusableDelimiter, // the table layout cannot use the one given
        Finished,
    };
    Outcome outcome = Outcome::AlreadyRunning;
    int converted = 0; // files whose CSV was written
    int failed = 0; // files reported and skipped
    int notConverted = 0; // the last files of the list, left when the user stopped the run
};

// What a conversion run needs from the one it runs for (the window, the command line, a test), and what
// it tells it. The options are read when the rules read them, so changes made while the run yields take
// effect; each host shows the events its own way.
class ConversionHost
{
public:
    virtual ~ConversionHost() = default;

    // The file list: how many items, and the full path of item `index` (1-based).
    virtual int itemCount() const = 0;
    virtual QString itemText(int index) const = 0;
    // The text placed after every field (between fields, in the table layout).
    virtual QString delimiter() const = 0;
    // The layout and its details, read when the run starts.
    virtual CsvOptions csvOptions() const = 0;
    // Where results go, and the output folder's text (read anew for every file).
    virtual SaveChoice saveChoice() const = 0;
    virtual QString folderText() const = 0;
    // Where in the output folder item `index`'s output goes: a folder below it ("DIR/a/b", made as needed),
    // or the empty text for the output folder itself (the default).
    virtual QString itemOutputFolder(int /*index*/) const { return {}; }
    // The streams of the item "-"; without them (the default), "-" is a file name like any other.
    virtual StandardStreams standardStreams() { return {}; }
    // Whether an input whose output an earlier input of the run put in place fails ("PATH is already the
    // output of OTHER"), or takes its place unless related tables are involved on either side.
    virtual bool refusesTakenOutputs() const { return true; }
    // How the user takes `way` ("--records '/*'"), said after what it does; empty where the host offers
    // no such way. The command line's options by default.
    virtual QString wayOut(WayOut way) const;

    // File `number` of the run's `count` starts.
    virtual void fileStarted(int number, int count, const QString& inputPath) = 0;
    // How far the run is, in percent of the list, and how far the current file is, in percent of it.
    virtual void runProgressed(double percent) = 0;
    virtual void fileProgressed(double percent) = 0;
    // With several files converted at once: `done` of the run's `count` files are done, converted or not.
    virtual void filesDone(int /*done*/, int /*count*/) { }
    // What the run is doing, in words.
    virtual void captionChanged(const QString& caption) = 0;
    // A file's CSV was written.
    virtual void fileConverted(const ConvertedFile& file) = 0;
    // A statement failed; for a file's step, the file is skipped.
    virtual void reportError(const ErrorReport& report) = 0;
    // The last file is done (before the progress resets and "Done." shows).
    virtual void runFinished(const RunSummary& summary) = 0;
    // A message for the user's attention, with an OK button.
    virtual void showMessage(RunMessage message) = 0;

    // Whether the user asked the run to end after the file under way: the files after it are left as
    // they are. Asked between files and after the pause before each.
    virtual bool stopAsked() const { return false; }

    // Processes pending events and returns.
    virtual void yield() = 0;
    // Waits the given seconds, processing events all the while.
    virtual void pause(double seconds) = 0;
};

} // namespace Main
