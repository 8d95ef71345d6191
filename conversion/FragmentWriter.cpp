#include "FragmentWriter.h"

namespace Main {

FragmentWriter::FragmentWriter(FragmentFlattener& out, Table::ScratchFactory scratch)
    : m_out(out)
    , m_key(std::move(scratch))
{
}

void FragmentWriter::flush()
{
    m_out.append(m_text.view());
    m_text.clear();
}

void FragmentWriter::holdKey()
{
    // A long name waits on its own, so that the run can be handed on.
    const std::u16string_view name = m_text.view().substr(m_keyMark);
    m_keyFirst = name.front();
    m_keyShape = {};
    m_keyHasColon = false;
    holdMore(name);
    m_text.truncate(m_keyMark);
    m_keyHeld = true;
    flush();
}

void FragmentWriter::holdMore(std::u16string_view part)
{
    m_keyHasColon = m_keyHasColon || m_keyShape.noteUntilColon(part) < part.size();
    m_key.append(part);
}

void FragmentWriter::putHeldKey()
{
    if (m_keyHasColon) {
        m_key.forEachStretch([&](std::u16string_view stretch) { put(stretch); });
        m_key.clear();
    } else {
        // All of it belongs to the part under way: taken over whole.
        flush();
        m_out.appendHeld(m_key, m_keyFirst, m_keyShape);
    }
    m_keyHeld = false;
}

void FragmentWriter::dropEntry()
{
    if (!m_keyPending)
        return;
    if (m_keyHeld)
        m_key.clear();
    else
        m_text.truncate(m_keyMark);
    m_keyPending = false;
    m_keyHeld = false;
}

void FragmentWriter::number(const JSON::Decimal& number)
{
    enter();
    m_number.clear();
    number.appendTo(m_number);
    put(m_number);
}

} // namespace Main
