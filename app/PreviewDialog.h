#pragma once

#include "conversion/FilePreview.h"

#include <QDialog>

class QLabel;
class QTabWidget;

// A file's preview, titled "Preview — NAME": the table the options shown would write for it (a tab per
// table where lists are tables of their own, the two lines as two rows), where its records were found
// and its warnings above; or why there is none, with the fault's place. It writes nothing.
class PreviewDialog : public QDialog
{
    Q_OBJECT

public:
    PreviewDialog(const QString& path, QWidget* parent = nullptr);

    // How many records it shows at the most.
    static constexpr int recordsShown = 200;

    // Reads the file and shows what it gives, processing events meanwhile: the dialog says how far the
    // reading is, and closing it ends the reading.
    void load(const Main::CsvOptions& options, const QString& delimiter);

protected:
    void done(int result) override;

private:
    void showPreview(const Main::FilePreview& preview, bool twoLines);

    QString m_path;
    QLabel* m_summary = nullptr;
    QTabWidget* m_tables = nullptr;
    bool m_closed = false;
};
