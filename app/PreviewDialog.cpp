/*
 * Shows a preview of one file in a dialog. Construct the dialog, then call load. load reads the
 * file through Main::previewFile and processes events while it reads, so the user can press Close
 * during the reading. Close goes through done, which sets m_closed; the progress callback sees the
 * flag and throws PreviewClosed, which unwinds out of the reading. showPreview then fills the
 * summary label and adds one tab per table, each table a read-only view over a PreviewModel.
 */
#include "PreviewDialog.h"

#include "conversion/Paths.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

namespace {

// A preview table for a view: the header as the columns' labels (numbers where it has none), the rows
// numbered, or named "names" and "values" for the two lines.
class PreviewModel : public QAbstractTableModel
{
public:
    // The column count is the widest of the header and every row, so ragged rows all fit. For
    // example, a 3-label header and a 5-field row give 5 columns, and columns 4 and 5 are headed
    // "4" and "5".
    PreviewModel(Main::PreviewTable table, bool twoLines, QObject* parent)
        : QAbstractTableModel(parent)
        , m_table(std::move(table))
        , m_twoLines(twoLines)
    {
        m_columns = m_table.header.size();
        for (const QStringList& row : m_table.rows)
            m_columns = std::max(m_columns, row.size());
    }
    // The model is flat: a valid parent has no children.
    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_table.rows.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_columns);
    }
    QVariant data(const QModelIndex& index, int role) const override
    {
        // The tooltip carries the same text as the cell, so a value too wide for its column can
        // still be read in full.
        if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
            return {};
        // QStringList::value returns an empty string past a row's end, so a short row shows blank
        // cells instead of failing.
        return m_table.rows.at(index.row()).value(index.column());
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole)
            return {};
        // Columns without a header label are numbered from 1, one past their zero-based section.
        if (orientation == Qt::Horizontal)
            return section < m_table.header.size() ? m_table.header.at(section) : QString::number(section + 1);
        // In the two-lines layout, row 0 holds the names and every other row is labelled "values".
        if (m_twoLines)
            return section == 0 ? QStringLiteral("names") : QStringLiteral("values");
        return section + 1;
    }

private:
    Main::PreviewTable m_table;
    bool m_twoLines;
    qsizetype m_columns = 0;
};

// Thrown from the reading's progress once the dialog is closed.
struct PreviewClosed
{
};

} // namespace

// The summary label sits above the tabs, and the tab widget gets stretch 1, so it takes all spare
// height. The Close button rejects the dialog, and rejecting passes through done.
PreviewDialog::PreviewDialog(const QString& path, QWidget* parent)
    : QDialog(parent)
    , m_path(path)
{
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(QStringLiteral("Preview \u2014 ") + Main::GetFileName(path));
    resize(720, 480);
    auto* layout = new QVBoxLayout(this);
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("PreviewSummary"));
    m_summary->setWordWrap(true);
    m_summary->setTextFormat(Qt::PlainText);
    m_summary->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(m_summary);
    m_tables = new QTabWidget(this);
    m_tables->setObjectName(QStringLiteral("PreviewTables"));
    // With a single table, the tab bar hides and only the table shows.
    m_tables->setTabBarAutoHide(true);
    layout->addWidget(m_tables, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Every way of closing the dialog reaches done, so the flag is set whichever way the dialog
// closes.
void PreviewDialog::done(int result)
{
    m_closed = true; // a reading under way ends at its next step
    QDialog::done(result);
}

void PreviewDialog::load(const Main::CsvOptions& options, const QString& delimiter)
{
    const bool twoLines = options.layout == Main::CsvLayout::TwoLines;
    // The note is added only for table layouts without recordsAt, where the whole file has to be
    // read.
    const QString wholeFile = twoLines || options.recordsAt
        ? QString()
        : QStringLiteral(" (a file that is one object is read whole to find its records)");
    m_summary->setText(QStringLiteral("Reading %1%2\u2026").arg(Main::GetFileName(m_path), wholeFile));
    // Paints the "Reading" text before previewFile starts, which may take a long time.
    QCoreApplication::processEvents();
    // The percentage is capped at 100. For example, 512 of 2048 bytes gives 25. A size of 0 leaves
    // the text as it was but still processes events and checks for a close.
    const auto progress = [&](uint64_t bytesRead, uint64_t size) {
        if (size > 0) {
            m_summary->setText(QStringLiteral("Reading %1%2: %3 %; Close stops it")
                                   .arg(Main::GetFileName(m_path), wholeFile)
                                   .arg(std::min<uint64_t>(100, 100 * bytesRead / size)));
        }
        QCoreApplication::processEvents();
        if (m_closed)
            throw PreviewClosed {};
    };
    // Only PreviewClosed is caught here; any other exception from the reading reaches the caller.
    try {
        showPreview(Main::previewFile(m_path, options, delimiter, recordsShown, progress), twoLines);
    } catch (const PreviewClosed&) {
        // Closed while reading: nothing to show.
    }
}

void PreviewDialog::showPreview(const Main::FilePreview& preview, bool twoLines)
{
    // A failure replaces the whole summary, and the empty tab area is hidden.
    if (!preview.failure.isEmpty()) {
        m_summary->setText(preview.failure);
        m_tables->hide();
        return;
    }
    QStringList lines;
    if (preview.recordsFound)
        lines << Main::describeRecordsFound(*preview.recordsFound);
    // With 200 rows cut from a larger file, the line reads "The first 200 records". Uncut, with no
    // recordsFound line, it reads "1 record" or "5 records". When recordsFound is set and nothing
    // was cut, nothing is added.
    if (!twoLines && !preview.tables.isEmpty()) {
        // How many records show, unless the place where they were found said it.
        const Main::PreviewTable& records = preview.tables.front();
        const auto count = static_cast<uint64_t>(records.rows.size());
        if (records.cut)
            lines << QStringLiteral("The first %1 records").arg(Main::groupedNumber(count));
        else if (!preview.recordsFound)
            lines << QStringLiteral("%1 %2").arg(
                Main::groupedNumber(count), count == 1 ? QStringLiteral("record") : QStringLiteral("records"));
    } else if (twoLines && !preview.tables.isEmpty() && preview.tables.front().cut) {
        lines << QStringLiteral("The first fields of the two lines");
    }
    for (const Main::FileNote& note : preview.notes)
        lines << note.text;
    m_summary->setText(lines.join(QLatin1Char('\n')));
    // Each table's model is parented to its view, so closing the tab widget frees it too. An
    // unnamed table is labelled "Records".
    for (const Main::PreviewTable& table : preview.tables) {
        auto* view = new QTableView(m_tables);
        view->setModel(new PreviewModel(table, twoLines, view));
        view->setSelectionBehavior(QAbstractItemView::SelectItems);
        view->setEditTriggers(QAbstractItemView::NoEditTriggers);
        view->horizontalHeader()->setDefaultSectionSize(110);
        m_tables->addTab(view, table.name.isEmpty() ? QStringLiteral("Records") : table.name);
    }
}
