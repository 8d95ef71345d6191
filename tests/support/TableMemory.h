#pragma once

#include "table/TableStreams.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

// The table layout's streams in memory, for tests.

// Gives the text a few bytes at a time at most, as a pipe may.
class MemoryInput : public Table::InputBytes
{
public:
    explicit MemoryInput(std::string text, size_t most = 1 << 20)
        : m_text(std::move(text))
        , m_most(most)
    {
    }
    size_t read(char* into, size_t capacity) override
    {
        const size_t count = std::min({ capacity, m_most, m_text.size() - m_at });
        std::memcpy(into, m_text.data() + m_at, count);
        m_at += count;
        return count;
    }

private:
    std::string m_text;
    size_t m_most;
    size_t m_at = 0;
};

class MemoryOutput : public Table::OutputBytes
{
public:
    std::string text;
    void write(std::string_view bytes) override { text.append(bytes); }
};

// An output a table may read back and start again, after what `before` holds (a byte-order mark, say).
class RewritableMemoryOutput : public Table::RewritableOutput
{
public:
    explicit RewritableMemoryOutput(std::string before = {})
        : text(std::move(before))
        , m_start(text.size())
    {
    }
    std::string text;
    int restarts = 0;
    void write(std::string_view bytes) override { text.append(bytes); }
    size_t readAt(uint64_t offset, char* into, size_t capacity) override
    {
        const size_t at = std::min(text.size(), m_start + static_cast<size_t>(offset));
        const size_t count = std::min(capacity, text.size() - at);
        std::memcpy(into, text.data() + at, count);
        return count;
    }
    void restart() override
    {
        text.resize(m_start);
        ++restarts;
    }

private:
    size_t m_start;
};

class MemoryScratch : public Table::ScratchFile
{
public:
    explicit MemoryScratch(int* made = nullptr, uint64_t* bytes = nullptr)
        : m_bytes(bytes)
    {
        if (made)
            ++*made;
    }
    void write(std::string_view bytes) override
    {
        m_text.append(bytes);
        if (m_bytes)
            *m_bytes += bytes.size();
    }
    void rewind() override { m_at = 0; }
    size_t read(char* into, size_t capacity) override
    {
        const size_t count = std::min(capacity, m_text.size() - m_at);
        std::memcpy(into, m_text.data() + m_at, count);
        m_at += count;
        return count;
    }

private:
    std::string m_text;
    size_t m_at = 0;
    uint64_t* m_bytes;
};

// Scratch files in memory; counts how many were made into `made`, and the bytes written to them into
// `bytes`, when given.
inline Table::ScratchFactory memoryScratch(int* made = nullptr, uint64_t* bytes = nullptr)
{
    return [made, bytes] { return std::make_unique<MemoryScratch>(made, bytes); };
}
