#pragma once

#include <string>
#include <string_view>
#include <vector>

// A small, strict RFC 4180 reader for checking tables: records end in CR LF, a field in double quotes
// may hold anything with its quotes doubled. Returns false for text that is not such a table.
inline bool readCsv(std::string_view text, std::string_view delimiter, std::vector<std::vector<std::string>>& rows)
{
    rows.clear();
    size_t at = 0;
    while (at < text.size()) {
        std::vector<std::string> row;
        for (;;) {
            std::string field;
            if (at < text.size() && text[at] == '"') {
                ++at;
                for (;;) {
                    if (at >= text.size())
                        return false;
                    if (text[at] == '"') {
                        if (at + 1 < text.size() && text[at + 1] == '"') {
                            field += '"';
                            at += 2;
                            continue;
                        }
                        ++at;
                        break;
                    }
                    field += text[at++];
                }
            } else {
                while (at < text.size() && text.compare(at, 2, "\r\n") != 0
                    && text.compare(at, delimiter.size(), delimiter) != 0) {
                    if (text[at] == '"' || text[at] == '\r' || text[at] == '\n')
                        return false; // these only stand in quoted fields
                    field += text[at++];
                }
            }
            row.push_back(std::move(field));
            if (text.compare(at, 2, "\r\n") == 0) {
                at += 2;
                break;
            }
            if (text.compare(at, delimiter.size(), delimiter) != 0)
                return false;
            at += delimiter.size();
        }
        rows.push_back(std::move(row));
    }
    return true;
}
