#pragma once

#include "ConvertText.h"
#include "ErrorTrap.h"

#include <QString>

#include <optional>

class QIODevice;

namespace Main {

// The messages a conversion run shows.
enum class RunMessage {
    NoFilesAdded,
    FolderDoesNotExist,
    Done,
};

// The text of a run message, as the user sees it.
QString messageText(RunMessage message);

// A file whose CSV was written.
struct ConvertedFile {
    QString inputPath;
    QString outputPath;
    std::optional<ReadComplaint> complaint; // the first problem the lenient reader met in its JSON
};

// The streams that the list item "-" stands for, where a host has them: its JSON is read from `input`
// and its CSV written to `output`.
struct StandardStreams {
    QIODevice* input = nullptr;
    QIODevice* output = nullptr;
};

// The list item that stands for the standard streams.
inline const QString standardStreamItem = QStringLiteral("-");

// What a conversion run needs from the window (or whatever stands in its place): the file list, the
// options, the progress display, the pointer, the event loop and the user's attention.
// Everything is read when the run needs it, so changes made while the run yields take effect.
class ConversionHost
{
public:
    virtual ~ConversionHost() = default;

    // The file list: how many items, and the full path of item `index` (1-based).
    virtual int itemCount() const = 0;
    virtual QString itemText(int index) const = 0;
    // Whether option button `number` (1 to 7) is selected.
    virtual bool isOptionSelected(int number) const = 0;
    // The output folder box.
    virtual QString folderText() const = 0;
    // The custom delimiter box.
    virtual QString delimiterText() const = 0;

    // The progress bar: its value (a percentage) and its caption.
    virtual void setProgress(double percent) = 0;
    virtual void setProgressText(const QString& text) = 0;
    // Shows the busy pointer, or the default one again.
    virtual void setBusyPointer(bool busy) = 0;
    // Processes pending events and returns.
    virtual void yield() = 0;
    // Waits the given seconds, processing events all the while.
    virtual void pause(double seconds) = 0;
    // A modal message with an OK button.
    virtual void showMessage(RunMessage message) = 0;
    // A failing statement, for the error box.
    virtual void reportError(const ErrorReport& report) = 0;
    // A file's CSV was written.
    virtual void fileConverted(const ConvertedFile& file) = 0;

    // The streams of the item "-"; without them (the default), "-" is a file name like any other.
    virtual StandardStreams standardStreams() { return {}; }
};

} // namespace Main
