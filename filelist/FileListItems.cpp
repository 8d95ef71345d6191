#include "FileListItems.h"

bool ListContains(const FileListItems& items, const QString& sText)
{
    bool found = false;
    for (int index = 1; index <= items.count(); ++index)
        found = found || items.itemText(index) == sText;
    return found;
}
