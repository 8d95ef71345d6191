#include "FragmentWriter.h"

#include "json/JsonWriter.h"

namespace Main {

FragmentWriter::FragmentWriter(FragmentFlattener& out, Table::ScratchFactory scratch)
    : m_out(out)
    , m_key(std::move(scratch))
{
}

void FragmentWriter::enter()
{
    if (m_open.empty())
        return;
    Container& container = m_open.back();
    if (container.hasEntry)
        m_out.append(u",");
    container.hasEntry = true;
    if (container.object) {
        // Names are written as they were read, unescaped.
        m_out.append(u"\"");
        m_key.forEachStretch([&](std::u16string_view stretch) { m_out.append(stretch); });
        m_out.append(u"\":");
        m_key.clear();
    }
}

void FragmentWriter::open(bool object)
{
    enter();
    m_out.append(object ? u"{" : u"[");
    m_open.push_back(Container { object, false });
}

void FragmentWriter::endContainer()
{
    m_out.append(m_open.back().object ? u"}" : u"]");
    m_open.pop_back();
}

void FragmentWriter::beginString()
{
    enter();
    m_out.append(u"\"");
}

void FragmentWriter::stringPart(std::u16string_view part)
{
    JSON::writeEscaped(part, [&](std::u16string_view run) { m_out.append(run); });
}

void FragmentWriter::number(const JSON::Decimal& number)
{
    enter();
    m_number.clear();
    number.appendTo(m_number);
    m_out.append(m_number);
}

void FragmentWriter::boolean(bool value)
{
    enter();
    m_out.append(value ? u"true" : u"false");
}

void FragmentWriter::null()
{
    enter();
    m_out.append(u"null");
}

} // namespace Main
