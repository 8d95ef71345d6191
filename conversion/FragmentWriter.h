#pragma once

#include "FlattenFragment.h"
#include "HeldText.h"
#include "TextLine.h"

#include "json/Decimal.h"
#include "json/JsonWriter.h"

#include <string>
#include <string_view>
#include <vector>

namespace Main {

// Writes what the JSON reader reads as compact JSON text, as the tree writer would write the value, and
// hands the text on to the flattening in runs: nothing of a value is held but the run under way and the
// name of a member whose value has not begun (in a scratch file once it is long). Called for every
// character read, so its work is inline.
class FragmentWriter
{
public:
    FragmentWriter(FragmentFlattener& out, Table::ScratchFactory scratch);

    void key(std::u16string_view part)
    {
        if (!m_keyPending)
            beginKey();
        if (m_keyHeld) {
            holdMore(part);
            return;
        }
        m_text.append(part);
        if (m_text.size() - m_keyMark > nameInRun)
            holdKey();
    }
    void dropEntry();
    void beginObject() { open(true); }
    void beginArray() { open(false); }
    void endContainer()
    {
        put(m_open.back().object ? u"}" : u"]");
        m_open.pop_back();
    }
    void beginString()
    {
        enter();
        put(u"\"");
    }
    void stringPart(std::u16string_view part)
    {
        JSON::writeEscaped(part, [&](std::u16string_view run) { put(run); });
    }
    void endString() { put(u"\""); }
    void number(const JSON::Decimal& number);
    void numberText(std::u16string_view text)
    {
        enter();
        put(text);
    }
    void boolean(bool value)
    {
        enter();
        put(value ? u"true" : u"false");
    }
    void null()
    {
        enter();
        put(u"null");
    }
    void empty() { enter(); }

    // The value read has ended: its text goes on to the flattening, which ends it.
    void endValue()
    {
        m_out.append(m_text.view(), true);
        m_text.clear();
    }

private:
    struct Container
    {
        bool object;
        bool hasEntry;
    };
    void put(std::u16string_view text)
    {
        m_text.append(text);
        if (m_text.size() >= flushLength && !m_keyPending)
            flush();
    }
    void flush();
    void open(bool object)
    {
        enter();
        put(object ? u"{" : u"[");
        m_open.push_back(Container { object, false });
    }
    // A member or element begins: what comes before its value.
    void enter()
    {
        if (m_open.empty())
            return;
        Container& container = m_open.back();
        if (!container.object) {
            if (container.hasEntry)
                put(u",");
            container.hasEntry = true;
            return;
        }
        // Names are written as they were read, unescaped; an empty one may have come in no piece at all.
        if (!m_keyPending)
            beginKey();
        m_keyPending = false;
        if (m_keyHeld)
            putHeldKey();
        container.hasEntry = true;
        put(u"\":");
    }
    void beginKey()
    {
        m_keyPending = true;
        m_keyMark = m_text.size();
        m_text.append(m_open.back().hasEntry ? u",\"" : u"\"");
    }
    void holdKey();
    void holdMore(std::u16string_view part);
    void putHeldKey();

    // A run is handed on once this long: the flattening takes a part it sees whole in a run without
    // holding it.
    static constexpr size_t flushLength = 16384;
    // A member's name is written in the run as it comes, and taken back when the member is left out; a
    // name longer than this waits in m_key instead.
    static constexpr size_t nameInRun = 65536;

    FragmentFlattener& m_out;
    TextLine m_text;
    std::vector<Container> m_open;
    bool m_keyPending = false;
    size_t m_keyMark = 0; // where the pending name begins in m_text
    bool m_keyHeld = false;
    HeldText m_key;
    // What the flattening needs to know of a held name to take it over whole.
    char16_t m_keyFirst = 0;
    FragmentFlattener::PartShape m_keyShape;
    bool m_keyHasColon = false;
    std::u16string m_number;
};

} // namespace Main
