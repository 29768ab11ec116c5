#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The byte layer of replay files: little-endian fixed-size numbers, unsigned LEB128 varints,
// zigzag varints for signed numbers, and length-prefixed strings.

class CByteWriter {
public:
    void U8(uint8_t v) { m_Bytes.push_back(v); }
    void U16(uint16_t v);
    void U32(uint32_t v);
    void U64(uint64_t v);
    void F32(float v); // the bit pattern, so that every value (NaN too) comes back exactly
    void Varint(uint64_t v);
    void Signed(int64_t v) { Varint(ZigZag(v)); }
    void String(const std::string& s);
    void Bytes(const uint8_t* data, size_t n) { m_Bytes.insert(m_Bytes.end(), data, data + n); }

    static uint64_t ZigZag(int64_t v) { return (static_cast<uint64_t>(v) << 1) ^ static_cast<uint64_t>(v >> 63); }

    std::vector<uint8_t>& Data() { return m_Bytes; }
    const std::vector<uint8_t>& Data() const { return m_Bytes; }

private:
    std::vector<uint8_t> m_Bytes;
};

// Reads within its bytes only. A read past the end, or a value out of the range asked for,
// fails the reader for good: every later read fails too and gives 0.
class CByteReader {
public:
    CByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}

    uint8_t U8();
    uint16_t U16();
    uint32_t U32();
    uint64_t U64();
    float F32();
    uint64_t Varint();
    int64_t Signed() { return UnZigZag(Varint()); }
    // A varint of at most `max`.
    uint64_t Bounded(uint64_t max);
    int32_t Int32() { return static_cast<int32_t>(BoundedSigned(INT32_MIN, INT32_MAX)); }
    int64_t BoundedSigned(int64_t min, int64_t max);
    bool Bool();
    // A string of at most `maxLength` bytes.
    std::string String(size_t maxLength);
    // `n` bytes, pointed to in place (null when there are not that many).
    const uint8_t* Take(size_t n);

    static int64_t UnZigZag(uint64_t v) { return static_cast<int64_t>(v >> 1) ^ -static_cast<int64_t>(v & 1); }

    bool Ok() const { return m_Ok; }
    void Fail() { m_Ok = false; }
    size_t Offset() const { return m_At; }
    size_t Left() const { return m_Ok ? m_Size - m_At : 0; }
    bool AtEnd() const { return m_Ok && m_At == m_Size; }

private:
    bool Have(size_t n);

    const uint8_t* m_Data;
    size_t m_Size;
    size_t m_At = 0;
    bool m_Ok = true;
};

// CRC-32 (the polynomial of zip and PNG) of a run of bytes.
uint32_t Crc32(const uint8_t* data, size_t size);
