/*
 * Opens a workbook into memory, indexes its zip members, and hands out each member's bytes on
 * request for the sheet readers to parse as XML. The constructor reads the whole file and fills a
 * name-to-Member table from the central directory. member() looks a name up and inflates it on
 * every call, so nothing decompressed is kept. A file that cannot be opened or has no directory
 * leaves the table empty.
 */
#pragma once

// Reads back what a workbook's first sheets hold, for tests: the zip container's central directory, each
// member inflated with zlib, and the sheet's XML with Qt. Only what our writer writes is understood:
// inline strings, numbers, booleans and the formula that makes an empty text.

#include <QByteArray>
#include <QFile>
#include <QHash>
#include <QList>
#include <QString>
#include <QXmlStreamReader>

#include <zlib.h>

#include <cstdint>

struct XlsxCell
{
    QString type; // "s" text, "n" number, "b" boolean, "str" a formula's text (its cached value)
    QString value;
    bool operator==(const XlsxCell&) const = default;
};

class XlsxReader
{
public:
    explicit XlsxReader(const QString& path)
    {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            m_zip = file.readAll();
        readDirectory();
    }

    // True only when the directory yielded at least one member.
    bool isValid() const { return !m_members.isEmpty(); }
    QByteArray member(const QString& name) const
    {
        const auto found = m_members.constFind(name);
        return found == m_members.constEnd() ? QByteArray() : inflated(*found);
    }
    // The sheet names, in order.
    QStringList sheetNames() const
    {
        QStringList names;
        QXmlStreamReader xml(member(QStringLiteral("xl/workbook.xml")));
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("sheet"))
                names << xml.attributes().value(QLatin1String("name")).toString();
        }
        return names;
    }
    // Sheet `number` (from 1) as rows of cells; a missing cell is an empty XlsxCell.
    QList<QList<XlsxCell>> rows(int number = 1) const
    {
        QList<QList<XlsxCell>> rows;
        QXmlStreamReader xml(member(QStringLiteral("xl/worksheets/sheet%1.xml").arg(number)));
        XlsxCell cell;
        int column = -1;
        bool inFormula = false;
        QString text;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("row")) {
                const int row = xml.attributes().value(QLatin1String("r")).toInt();
                // Row numbers start at 1, so a row r=3 right after row 1 first appends an empty
                // list for row 2, keeping rows[r-1] the row numbered r.
                while (rows.size() < row)
                    rows.append(QList<XlsxCell>());
            } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
                const QString type = xml.attributes().value(QLatin1String("t")).toString();
                // A cell with no t attribute is a number and an inline string reports as "s"; any
                // other type, such as "b" or "str", passes through unchanged.
                cell = XlsxCell { type == QLatin1String("inlineStr") ? QStringLiteral("s")
                        : type.isEmpty()                             ? QStringLiteral("n")
                                                                     : type,
                    QString() };
                column = columnOf(xml.attributes().value(QLatin1String("r")).toString());
                text.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("f")) {
                // Formula text is skipped, so only the cached value after it becomes the cell's
                // text.
                inFormula = true;
            } else if (xml.isEndElement() && xml.name() == QLatin1String("f")) {
                inFormula = false;
            } else if (xml.isCharacters() && column >= 0 && !inFormula) {
                text += xml.text();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")) {
                cell.value = text;
                QList<XlsxCell>& row = rows.last();
                // Empty cells fill the gap up to this cell's column, so a cell at C after one at A
                // leaves an empty XlsxCell at index 1.
                while (row.size() < column)
                    row.append(XlsxCell());
                row.append(cell);
                column = -1;
            }
        }
        return rows;
    }
    QByteArray sheetXml(int number = 1) const
    {
        return member(QStringLiteral("xl/worksheets/sheet%1.xml").arg(number));
    }

private:
    struct Member
    {
        uint16_t method = 0;
        uint32_t compressedSize = 0;
        uint32_t size = 0;
        uint32_t localHeader = 0;
    };

    uint32_t number(qsizetype at, int bytes) const
    {
        // Zip fields are little-endian: the bytes 0x34 0x12 give 0x1234.
        uint32_t value = 0;
        for (int i = bytes - 1; i >= 0; --i)
            value = (value << 8) | static_cast<uchar>(m_zip.at(at + i));
        return value;
    }
    void readDirectory()
    {
        // The last end-of-central-directory record is used; its fixed part is 22 bytes, with the
        // entry count at 10 and the directory's start at 16.
        const qsizetype end = m_zip.lastIndexOf(QByteArray("PK\x05\x06", 4));
        if (end < 0 || end + 22 > m_zip.size())
            return;
        const int count = static_cast<int>(number(end + 10, 2));
        qsizetype at = number(end + 16, 4);
        for (int i = 0; i < count && at + 46 <= m_zip.size(); ++i) {
            // Each central header has 46 fixed bytes: method at 10, sizes at 20 and 24, local
            // header offset at 42, and name, extra and comment lengths at 28, 30 and 32.
            Member member { static_cast<uint16_t>(number(at + 10, 2)), number(at + 20, 4), number(at + 24, 4),
                number(at + 42, 4) };
            const auto nameLength = static_cast<qsizetype>(number(at + 28, 2));
            const QString name = QString::fromUtf8(m_zip.mid(at + 46, nameLength));
            m_members.insert(name, member);
            at += 46 + nameLength + number(at + 30, 2) + number(at + 32, 2);
        }
    }
    QByteArray inflated(const Member& member) const
    {
        // The data follows the 30-byte local header and that header's own name and extra field,
        // whose lengths may differ from the central copy.
        const qsizetype data
            = member.localHeader + 30 + number(member.localHeader + 26, 2) + number(member.localHeader + 28, 2);
        const QByteArray packed = m_zip.mid(data, member.compressedSize);
        if (member.method == 0)
            return packed;
        QByteArray out(static_cast<qsizetype>(member.size), '\0');
        z_stream stream {};
        // Negative window bits select raw deflate, since zip members have no zlib header; anything
        // short of a complete stream returns empty.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
        stream.avail_in = static_cast<uInt>(packed.size());
        stream.next_out = reinterpret_cast<Bytef*>(out.data());
        stream.avail_out = static_cast<uInt>(out.size());
        const int result = inflate(&stream, Z_FINISH);
        inflateEnd(&stream);
        return result == Z_STREAM_END ? out : QByteArray();
    }
    static int columnOf(const QString& reference)
    {
        int column = 0;
        for (const QChar c : reference) {
            if (!c.isLetter())
                break;
            // Letters are base-26 digits with A as 1, read until the row digits: "AB3" gives
            // 1*26+2 = 28, returned as column 27.
            column = column * 26 + (c.unicode() - 'A' + 1);
        }
        return column - 1;
    }

    QByteArray m_zip;
    QHash<QString, Member> m_members;
};
