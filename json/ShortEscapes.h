#pragma once

namespace JSON {

// The escapes of one letter after a backslash, and the character each stands for: the writer writes
// them, the reader reads them (and, leniently, "\'" for a single quote as well).
struct ShortEscape
{
    char16_t letter;
    char16_t character;
};

inline constexpr ShortEscape shortEscapes[] = { { u'"', u'"' }, { u'\\', u'\\' }, { u'/', u'/' }, { u'b', u'\b' },
    { u'f', u'\f' }, { u'n', u'\n' }, { u'r', u'\r' }, { u't', u'\t' } };

} // namespace JSON
