/*
 * Writes numbers and strings as bytes and reads them back, in the same order and widths. Wider
 * numbers are built from narrower ones, low half first, so the format does not depend on the
 * machine's byte order. The reader's checks all end in Have, or in the range tests, and clear
 * m_Ok; callers can therefore read a whole record and ask Ok once.
 */
#include "replay/ReplayBytes.h"

#include <array>
#include <cstring>

void CByteWriter::U16(uint16_t v)
{
    U8(static_cast<uint8_t>(v));
    U8(static_cast<uint8_t>(v >> 8));
}

void CByteWriter::U32(uint32_t v)
{
    U16(static_cast<uint16_t>(v));
    U16(static_cast<uint16_t>(v >> 16));
}

void CByteWriter::U64(uint64_t v)
{
    U32(static_cast<uint32_t>(v));
    U32(static_cast<uint32_t>(v >> 32));
}

void CByteWriter::F32(float v)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    U32(bits);
}

void CByteWriter::Varint(uint64_t v)
{
    // Seven bits a byte, lowest first, with the top bit meaning that more follow: 300 goes out as
    // 0xAC, 0x02. Zero still takes one byte.
    while (v >= 0x80) {
        U8(static_cast<uint8_t>(v | 0x80));
        v >>= 7;
    }
    U8(static_cast<uint8_t>(v));
}

void CByteWriter::String(const std::string& s)
{
    Varint(s.size());
    Bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
}

bool CByteReader::Have(size_t n)
{
    // Written as a subtraction because m_At + n could overflow for a huge n; m_At never exceeds
    // m_Size, so the difference cannot wrap.
    if (!m_Ok || n > m_Size - m_At) {
        m_Ok = false;
        return false;
    }
    return true;
}

uint8_t CByteReader::U8()
{
    if (!Have(1))
        return 0;
    return m_Data[m_At++];
}

uint16_t CByteReader::U16()
{
    // Read in its own statement: the operands of | have no fixed order, and two reads in one
    // expression could swap the bytes.
    const uint16_t low = U8();
    return static_cast<uint16_t>(low | (U8() << 8));
}

uint32_t CByteReader::U32()
{
    const uint32_t low = U16();
    return low | (static_cast<uint32_t>(U16()) << 16);
}

uint64_t CByteReader::U64()
{
    const uint64_t low = U32();
    return low | (static_cast<uint64_t>(U32()) << 32);
}

float CByteReader::F32()
{
    const uint32_t bits = U32();
    float v = 0.0f;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

uint64_t CByteReader::Varint()
{
    uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
        const uint8_t b = U8();
        if (!m_Ok)
            return 0;
        // The tenth byte holds the top bit only; anything more does not fit 64 bits.
        if (shift == 63 && b > 1) {
            m_Ok = false;
            return 0;
        }
        v |= static_cast<uint64_t>(b & 0x7f) << shift;
        if (!(b & 0x80))
            return v;
    }
    m_Ok = false;
    return 0;
}

uint64_t CByteReader::Bounded(uint64_t max)
{
    const uint64_t v = Varint();
    if (v > max) {
        m_Ok = false;
        return 0;
    }
    return v;
}

int64_t CByteReader::BoundedSigned(int64_t min, int64_t max)
{
    const int64_t v = Signed();
    if (v < min || v > max) {
        m_Ok = false;
        return 0;
    }
    return v;
}

bool CByteReader::Bool() { return Bounded(1) != 0; }

std::string CByteReader::String(size_t maxLength)
{
    const uint64_t n = Bounded(maxLength);
    // The length is checked against the bytes left before a string is made. A failed read gives an
    // empty string too; Ok tells the two apart.
    const uint8_t* p = Take(static_cast<size_t>(n));
    return p ? std::string(reinterpret_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
}

const uint8_t* CByteReader::Take(size_t n)
{
    if (!Have(n))
        return nullptr;
    const uint8_t* p = m_Data + m_At;
    m_At += n;
    return p;
}

namespace {

std::array<uint32_t, 256> MakeCrcTable()
{
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t c = i;
        // Eight shifts work out in advance what one byte does to the remainder; the constant is
        // the polynomial with its bits reversed, to suit the low-bit-first order.
        for (int k = 0; k < 8; ++k)
            c = (c & 1) ? 0xedb88320u ^ (c >> 1) : c >> 1;
        table[i] = c;
    }
    return table;
}

} // namespace

uint32_t Crc32(const uint8_t* data, size_t size)
{
    static const std::array<uint32_t, 256> s_Table = MakeCrcTable();
    // Starting from all ones makes leading zero bytes count. Together with the final inversion, no
    // bytes at all give 0.
    uint32_t c = 0xffffffffu;
    for (size_t i = 0; i < size; ++i)
        c = s_Table[(c ^ data[i]) & 0xff] ^ (c >> 8);
    return c ^ 0xffffffffu;
}
