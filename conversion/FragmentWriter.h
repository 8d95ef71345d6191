#pragma once

#include "FlattenFragment.h"
#include "HeldText.h"

#include "json/Decimal.h"

#include <string>
#include <string_view>
#include <vector>

namespace Main {

// Writes what the JSON reader reads as compact JSON text, as the tree writer would write the value, and
// hands the text on to the flattening as it comes: nothing of a value is held but the name of a member
// whose value has not begun (in a scratch file once it is long).
class FragmentWriter
{
public:
    FragmentWriter(FragmentFlattener& out, Table::ScratchFactory scratch);

    void key(std::u16string_view part) { m_key.append(part); }
    void dropEntry() { m_key.clear(); }
    void beginObject() { open(true); }
    void beginArray() { open(false); }
    void endContainer();
    void beginString();
    void stringPart(std::u16string_view part);
    void endString() { m_out.append(u"\""); }
    void number(const JSON::Decimal& number);
    void boolean(bool value);
    void null();
    void empty() { enter(); }

private:
    struct Container
    {
        bool object;
        bool hasEntry;
    };
    void open(bool object);
    // A member or element begins: what comes before its value.
    void enter();

    FragmentFlattener& m_out;
    HeldText m_key;
    std::vector<Container> m_open;
    std::u16string m_number;
};

} // namespace Main
