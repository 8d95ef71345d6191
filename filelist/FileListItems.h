#pragma once

#include <QString>

// What became of an item in the last conversion run, shown beside it. Its text (the path) stays as it
// is, so that everything reading the list is unaffected.
struct ItemMark
{
    enum class Result {
        None, // not converted in the last run, or no run yet
        Converted,
        // With something to know: malformed JSON read leniently, columns that do not line up, an encoding
        // fault, a table's warning.
        ConvertedWithWarning,
        Failed,
        NotConverted, // left when the user stopped the run
    };
    Result result = Result::None;
    QString detail; // the CSV's path, and the warnings; or why it failed
    QString output; // the file written (the parent table, or the one combined file); empty: none

    bool operator==(const ItemMark&) const = default;
};

// The items of the file list, each the full path of an input file, addressed from 1 in display order.
// The window's list control provides them; tests use a plain list.
class FileListItems
{
public:
    virtual ~FileListItems() = default;

    virtual int count() const = 0;
    virtual QString itemText(int index) const = 0;
    virtual void setItemText(int index, const QString& text) = 0;
    virtual void append(const QString& path) = 0;
    virtual void remove(int index) = 0;
    virtual void clear() = 0;
    // The mark moves with its item when items are reordered.
    virtual ItemMark itemMark(int index) const = 0;
    virtual void setItemMark(int index, const ItemMark& mark) = 0;
};

// True when at least one item's text equals `sText` exactly (case-sensitive).
bool ListContains(const FileListItems& items, const QString& sText);

// What the marks say of the list, the counts that are not zero: "1,940 converted, 52 with warnings,
// 8 failed." Empty when no item has a mark.
QString countMarks(const FileListItems& items);
// The first item that failed or was converted with a warning, from 1; 0 when there is none.
int firstItemToLookAt(const FileListItems& items);
