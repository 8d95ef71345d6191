#pragma once

#include "HeldText.h"
#include "TextLine.h"

#include <cstdint>
#include <functional>
#include <string_view>

namespace Main {

// A line the flattening appends fields to. `settle`, when given, is called whenever the line has grown
// long, to move what it holds on (see OutputLine::settle).
struct FlattenedLine
{
    TextLine& text;
    std::function<void()> settle = {};
};

// Cuts the compact JSON text of values apart at colons and commas, as the text comes: member names are
// appended to the header line, values to the data line, every field followed by the delimiter. A text
// heuristic, not a tree walk: each part between two colons is flattened by what it holds, so a part is
// held until its colon comes (in a scratch file once it is long). An array left open by one value's text
// stays open for the next. Never fails on any text; throws FileError when a long part cannot be held.
class FragmentFlattener
{
public:
    FragmentFlattener(std::u16string_view delimiter, FlattenedLine header, FlattenedLine data,
        Table::ScratchFactory scratch = {}, bool openArray = false);

    // The text of one value goes on with `text`, and ends with it when `ends` is set.
    void append(std::u16string_view text, bool ends = false);
    // The value's text has ended.
    void endFragment();

    bool openArray() const { return m_openArray; }

    // What decides how a part is flattened, noted as the part comes.
    struct PartShape
    {
        size_t braces = 0; // opening braces
        size_t commas = 0;
        bool closesArray = false; // holds a "]"
        bool onlyBrackets = true; // empty once its brackets are removed

        // Notes the characters of `text` up to its first colon; returns where that stands (the size: none).
        size_t noteUntilColon(std::u16string_view text);
        void add(const PartShape& other)
        {
            braces += other.braces;
            commas += other.commas;
            closesArray = closesArray || other.closesArray;
            onlyBrackets = onlyBrackets && other.onlyBrackets;
        }
        // How many pieces the part gives once its brackets are removed. Removing brackets neither makes
        // nor breaks commas, so the part itself can be split, and its pieces cleaned of brackets as well.
        size_t restPieceCount() const { return onlyBrackets ? 0 : commas + 1; }
    };

    // The text of one value goes on with all of `text`, which holds no colon, begins with `first` and has
    // the shape `shape`; it is left empty. A long text in a scratch file is taken over, not copied.
    void appendHeld(HeldText& text, char16_t first, const PartShape& shape);

private:
    // Flattens a part, given as something that hands out its text a stretch at a time: the held part, or a
    // whole part in the text just appended.
    size_t flattenPartAtHand(std::u16string_view text, bool ends);
    template <typename Part> void flattenPart(Part& part, char16_t start, const PartShape& shape);
    template <typename Part> void flattenObjectPart(Part& part, const PartShape& shape);
    template <typename Part> void flattenArrayPart(Part& part, const PartShape& shape);
    template <typename Part> void flattenOtherPart(Part& part, const PartShape& shape);
    template <typename Part> void appendRestPieces(Part& part, const PartShape& shape);
    template <typename Part> void appendNamePerBrace(Part& part, const PartShape& shape);
    void endName(uint64_t length);
    template <typename Part> void endValue(Part& part, const PartShape& shape);

    std::u16string m_delimiter;
    FlattenedLine m_header;
    FlattenedLine m_data;
    bool m_openArray;
    bool m_inFragment = false;
    HeldText m_part; // a part whose colon has not come yet
    char16_t m_partStart = 0;
    PartShape m_shape; // of the part under way
};

// Flattens the whole compact JSON text of one value (see FragmentFlattener); `openArray` carries an
// array left open from one fragment to the next.
void FlattenFragment(std::u16string_view sFragment, std::u16string_view sDelimiter, TextLine& sHeaderLine,
    TextLine& sDataLine, bool& bOpenArray);

} // namespace Main
