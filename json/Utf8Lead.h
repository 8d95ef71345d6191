#pragma once

// What a byte starting a UTF-8 character asks of the bytes after it: how many continue it (none: it
// cannot start one; an ASCII byte is never asked about), and the range of the first of them. The ranges
// leave out overlong forms, surrogates and code points past U+10FFFF; later ones are 80 to BF. Every reader that checks
// or counts UTF-8 asks here.
struct Utf8Lead
{
    unsigned continuations = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
};

inline Utf8Lead utf8Lead(unsigned char lead)
{
    if (lead >= 0xC2 && lead <= 0xDF)
        return { 1, 0x80, 0xBF };
    if (lead >= 0xE0 && lead <= 0xEF)
        return { 2, static_cast<unsigned char>(lead == 0xE0 ? 0xA0 : 0x80),
            static_cast<unsigned char>(lead == 0xED ? 0x9F : 0xBF) };
    if (lead >= 0xF0 && lead <= 0xF4)
        return { 3, static_cast<unsigned char>(lead == 0xF0 ? 0x90 : 0x80),
            static_cast<unsigned char>(lead == 0xF4 ? 0x8F : 0xBF) };
    return {};
}
