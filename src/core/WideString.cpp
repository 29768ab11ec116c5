/*
 * Implements an owning wide string and the conversions between wide text and bytes. Each string
 * holds its own zero-terminated array, never null even when empty, and changes of length build a
 * new array that Take swaps in. Conversions pick one of three routes by mode: the locale's
 * multibyte functions, strict UTF-8, or UTF-8 that carries undecodable bytes through unchanged.
 * The user mode depends on the process locale, so InitLocale has to run before it can follow the
 * environment.
 */
#include "core/WideString.h"

#include <climits>
#include <clocale>
#include <cstdarg>
#include <cstring>
#include <cwchar>
#include <langinfo.h>
#include <strings.h>

namespace {

// Allocates room for the terminator even at length 0, which is what keeps m_Buffer non-null. The
// length must not be negative here; callers resolve it through TextLength first.
wchar_t* NewBuffer(const wchar_t* text, int length)
{
    wchar_t* b = new wchar_t[length + 1];
    if (length > 0)
        std::wmemcpy(b, text, length);
    b[length] = 0;
    return b;
}

int TextLength(const wchar_t* text, int length)
{
    if (!text)
        return 0;
    return length < 0 ? static_cast<int>(std::wcslen(text)) : length;
}

} // namespace

CWideString::CWideString() : m_Length(0), m_Buffer(NewBuffer(nullptr, 0)) {}

CWideString::CWideString(const wchar_t* text) : CWideString(text, -1) {}

CWideString::CWideString(const wchar_t* text, int length)
{
    length = TextLength(text, length);
    m_Length = length;
    m_Buffer = NewBuffer(text, length);
}

CWideString::CWideString(const CWideString& other)
    : m_Length(other.m_Length), m_Buffer(NewBuffer(other.m_Buffer, other.m_Length))
{
}

CWideString::CWideString(CWideString&& other) noexcept : m_Length(other.m_Length), m_Buffer(other.m_Buffer)
{
    other.m_Length = 0;
    // The source receives a fresh empty array, so it can still be used and destroyed normally.
    other.m_Buffer = NewBuffer(nullptr, 0);
}

// Delegating to the default constructor gives the object a valid empty buffer first, so a null
// text can simply return and Assign has something to free.
CWideString::CWideString(const char* text, int byteLength) : CWideString()
{
    if (!text)
        return;
    wchar_t* w = NarrowToWide(text, byteLength, kConvertUser);
    Assign(w);
    delete[] w;
}

CWideString::~CWideString() { delete[] m_Buffer; }

CWideString& CWideString::operator=(const CWideString& other)
{
    Assign(other);
    return *this;
}

CWideString& CWideString::operator=(CWideString&& other) noexcept
{
    if (this != &other) {
        // The old text moves into the other string and is freed when that one is changed or
        // destroyed.
        std::swap(m_Length, other.m_Length);
        std::swap(m_Buffer, other.m_Buffer);
    }
    return *this;
}

CWideString& CWideString::operator=(const wchar_t* text)
{
    Assign(text);
    return *this;
}

// Takes ownership of an array made with new[] that already has its terminator at index length. The
// old array is freed at once, so anything still needed from it must be copied beforehand.
void CWideString::Take(wchar_t* buffer, int length)
{
    delete[] m_Buffer;
    m_Buffer = buffer;
    m_Length = length;
}

void CWideString::Clear() { Take(NewBuffer(nullptr, 0), 0); }

void CWideString::Assign(const CWideString& other)
{
    if (this == &other)
        return;
    Take(NewBuffer(other.m_Buffer, other.m_Length), other.m_Length);
}

void CWideString::Assign(const wchar_t* text)
{
    // Null leaves the current text unchanged, whereas the overload with a length clears the
    // string.
    if (!text)
        return;
    Assign(text, static_cast<int>(std::wcslen(text)));
}

void CWideString::Assign(const wchar_t* text, int length)
{
    if (length < 0)
        length = TextLength(text, -1);
    // Text that starts with a zero counts as empty, whatever length was passed.
    if (length > 0 && text && text[0] != 0) {
        // Fill the new array before freeing the old: the text may be part of this string.
        Take(NewBuffer(text, length), length);
    } else {
        Clear();
    }
}

void CWideString::Append(const wchar_t* text, int length)
{
    length = TextLength(text, length);
    if (length <= 0)
        return;
    // The joined text is complete before Take frees the old array, so text may point into this
    // string. Appending 1 character to 2 allocates 4, the last for the terminator.
    wchar_t* b = new wchar_t[m_Length + length + 1];
    std::wmemcpy(b, m_Buffer, m_Length);
    std::wmemcpy(b + m_Length, text, length);
    b[m_Length + length] = 0;
    Take(b, m_Length + length);
}

void CWideString::Append(const wchar_t* text) { Append(text, -1); }

void CWideString::Append(const CWideString& other)
{
    if (other.m_Length == 0)
        return;
    if (&other == this) {
        CWideString copy(other);
        Append(copy.m_Buffer, copy.m_Length);
    } else {
        Append(other.m_Buffer, other.m_Length);
    }
}

void CWideString::AppendChar(wchar_t ch)
{
    wchar_t one[1] = {ch};
    // The one-element array has no terminator, so its length has to be passed.
    Append(one, 1);
}

bool CWideString::Equals(const wchar_t* text) const
{
    // Null and empty text are both equal to an empty string.
    if (!text || !text[0])
        return m_Length == 0;
    return std::wcscmp(m_Buffer, text) == 0;
}

int CWideString::Compare(const wchar_t* text, bool caseSensitive) const
{
    if (!text)
        text = L"";
    return caseSensitive ? std::wcscmp(m_Buffer, text) : wcscasecmp(m_Buffer, text);
}

int CWideString::Compare(const CWideString& other, bool caseSensitive) const
{
    return Compare(other.m_Buffer, caseSensitive);
}

int CWideString::Find(wchar_t ch) const
{
    for (int i = 0; i < m_Length; ++i)
        if (m_Buffer[i] == ch)
            return i;
    return -1;
}

wchar_t CWideString::LastChar() const { return m_Length > 0 ? m_Buffer[m_Length - 1] : 0; }

// Null is never contained, while an empty text is found in every string.
bool CWideString::Contains(const wchar_t* text) const { return text && std::wcsstr(m_Buffer, text) != nullptr; }

bool CWideString::Format(const wchar_t* format, ...)
{
    if (!format) {
        Clear();
        return false;
    }
    wchar_t buffer[4096];
    va_list args;
    va_start(args, format);
    // Formatting goes to a local buffer first, so arguments may point into this string's own text.
    // The call returns a negative number when the result does not fit or a character cannot be
    // converted.
    int n = std::vswprintf(buffer, 4096, format, args);
    va_end(args);
    if (n < 0 || n >= 4096) {
        Clear();
        return false;
    }
    Assign(buffer, n);
    return true;
}

CWideString CWideString::operator+(const wchar_t* text) const
{
    CWideString r(*this);
    r.Append(text);
    return r;
}

CWideString CWideString::operator+(const CWideString& other) const
{
    CWideString r(*this);
    r.Append(other);
    return r;
}

bool CWideString::operator==(const CWideString& other) const
{
    // Lengths are compared first and then every character, so text after an embedded zero counts,
    // unlike in Compare and Equals.
    return m_Length == other.m_Length && std::wmemcmp(m_Buffer, other.m_Buffer, m_Length) == 0;
}

std::string CWideString::ToUtf8() const { return EncodeUtf8(m_Buffer, m_Length); }

CWideString CWideString::FromUtf8(std::string_view bytes)
{
    std::wstring w = DecodeUtf8(bytes.data(), bytes.size());
    return CWideString(w.c_str(), static_cast<int>(w.size()));
}

// ---- conversions ----

namespace {

constexpr wchar_t kReplacement = 0xFFFD;
// A byte of a file name that is not valid UTF-8 is kept as this lone surrogate plus the byte.
constexpr unsigned kRawByteBase = 0xDC00;

// Splits a code point into a lead byte and groups of six bits. U+20AC takes the three-byte branch
// and becomes E2 82 AC.
void PutUtf8(std::string& out, unsigned c)
{
    // Surrogates have no valid UTF-8 form, so they are written as the replacement character.
    if (c >= 0xD800 && c <= 0xDFFF)
        c = kReplacement;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c <= 0x10FFFF) {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        // Recurses only once, because U+FFFD fits the three-byte branch.
        PutUtf8(out, kReplacement);
    }
}

// True when the character-type locale's own multibyte conversion should be used: only for
// locales whose codeset is neither UTF-8 nor plain ASCII.
bool UseLocaleCodeset()
{
    // Reads the codeset of the current character-type locale, so the answer can change after
    // InitLocale.
    const char* cs = nl_langinfo(CODESET);
    if (!cs || !*cs)
        return false;
    return std::strcmp(cs, "UTF-8") != 0 && std::strcmp(cs, "utf8") != 0 && std::strcmp(cs, "ANSI_X3.4-1968") != 0;
}

} // namespace

void InitLocale() { std::setlocale(LC_CTYPE, ""); }

std::string EncodeUtf8(const wchar_t* text, size_t length)
{
    std::string out;
    if (!text)
        return out;
    // One byte per character is enough for ASCII; other text makes the buffer grow.
    out.reserve(length);
    for (size_t i = 0; i < length; ++i)
        PutUtf8(out, static_cast<unsigned>(text[i]));
    return out;
}

namespace {

// invalidAsRawBytes: an invalid byte becomes U+DC00 + byte instead of U+FFFD.
std::wstring DecodeUtf8Bytes(const char* bytes, size_t length, int* invalidCount, bool invalidAsRawBytes)
{
    std::wstring out;
    int bad = 0;
    if (bytes) {
        out.reserve(length);
        const unsigned char* s = reinterpret_cast<const unsigned char*>(bytes);
        size_t i = 0;
        while (i < length) {
            unsigned c = s[i];
            if (c < 0x80) {
                out += static_cast<wchar_t>(c);
                ++i;
                continue;
            }
            int extra;
            unsigned cp, minimum;
            // Lead bytes C0 and C1 could only start overlong forms, and those above F4 would
            // exceed U+10FFFF. They fall to the last branch together with stray continuation
            // bytes.
            if (c >= 0xC2 && c <= 0xDF) {
                extra = 1, cp = c & 0x1F, minimum = 0x80;
            } else if (c >= 0xE0 && c <= 0xEF) {
                extra = 2, cp = c & 0x0F, minimum = 0x800;
            } else if (c >= 0xF0 && c <= 0xF4) {
                extra = 3, cp = c & 0x07, minimum = 0x10000;
            } else {
                out += invalidAsRawBytes ? static_cast<wchar_t>(kRawByteBase + c) : kReplacement, ++bad, ++i;
                continue;
            }
            // j runs ahead while i stays on the lead byte, so a failed sequence uses up one byte
            // only. E2 82 41 yields two invalid marks, then the letter A.
            size_t j = i + 1;
            bool ok = true;
            for (int k = 0; k < extra; ++k, ++j) {
                if (j >= length || (s[j] & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes (3 << 6) |
                // 29 hex, which is U+00E9.
                cp = (cp << 6) | (s[j] & 0x3F);
            }
            // The minimum rejects overlong forms: E0 80 80 decodes to 0, below 0x800. Refusing
            // encoded surrogates also keeps the raw-byte marks unambiguous, since valid input can
            // never produce one.
            if (!ok || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
                // One replacement for the lead byte; the scan resumes at the next byte.
                out += invalidAsRawBytes ? static_cast<wchar_t>(kRawByteBase + c) : kReplacement, ++bad, ++i;
                continue;
            }
            out += static_cast<wchar_t>(cp);
            i = j;
        }
    }
    // Stored for null input too, as zero.
    if (invalidCount)
        *invalidCount = bad;
    return out;
}

std::string EncodePathBytes(const wchar_t* text, size_t length)
{
    std::string out;
    out.reserve(length);
    for (size_t i = 0; i < length; ++i) {
        unsigned c = static_cast<unsigned>(text[i]);
        // Turns marks for undecodable bytes back into those bytes: FF was decoded to U+DCFF and
        // leaves as FF. The range starts at 80 because smaller bytes decode as ASCII and are never
        // marked.
        if (c >= kRawByteBase + 0x80 && c <= kRawByteBase + 0xFF)
            out += static_cast<char>(c - kRawByteBase);
        else
            PutUtf8(out, c);
    }
    return out;
}

} // namespace

std::wstring DecodeUtf8(const char* bytes, size_t length, int* invalidCount)
{
    return DecodeUtf8Bytes(bytes, length, invalidCount, false);
}

char* WideToNarrow(const wchar_t* text, int length, EConvertMode mode)
{
    if (!text)
        return nullptr;
    size_t n = length < 0 ? std::wcslen(text) : static_cast<size_t>(length);
    std::string out;
    if (mode == kConvertUser && UseLocaleCodeset()) {
        std::mbstate_t st{};
        char buf[MB_LEN_MAX];
        // Stops at a zero even within the given length, whereas the UTF-8 and path routes encode
        // the full length.
        for (size_t i = 0; i < n && text[i]; ++i) {
            size_t k = std::wcrtomb(buf, text[i], &st);
            if (k == static_cast<size_t>(-1))
                break; // not representable in this locale: the text ends here
            out.append(buf, k);
        }
    } else if (mode == kConvertPath) {
        out = EncodePathBytes(text, n);
    } else {
        out = EncodeUtf8(text, n);
    }
    char* r = new char[out.size() + 1];
    std::memcpy(r, out.data(), out.size());
    r[out.size()] = 0;
    return r;
}

wchar_t* NarrowToWide(const char* text, int byteLength, EConvertMode mode, int* invalidCount)
{
    // Returns before invalidCount is written, so the caller's variable keeps its old value.
    if (!text)
        return nullptr;
    size_t n = byteLength < 0 ? std::strlen(text) : static_cast<size_t>(byteLength);
    std::wstring out;
    if (mode == kConvertUser && UseLocaleCodeset()) {
        // The conversion state must persist across characters, because some encodings carry shift
        // state from one to the next.
        std::mbstate_t st{};
        size_t i = 0;
        int bad = 0;
        while (i < n) {
            wchar_t wc;
            size_t k = std::mbrtowc(&wc, text + i, n - i, &st);
            // A result of 0 means a zero character was decoded; the text ends there.
            if (k == 0) {
                break;
            } else if (k == static_cast<size_t>(-1) || k == static_cast<size_t>(-2)) {
                // An incomplete sequence at the end is treated like an invalid one: one
                // replacement, then a retry one byte further on.
                out += kReplacement, ++bad, ++i;
                // After a failed conversion the state is not usable, so decoding restarts from the
                // initial one.
                st = std::mbstate_t{};
            } else {
                out += wc;
                i += k;
            }
        }
        if (invalidCount)
            *invalidCount = bad;
    } else {
        out = DecodeUtf8Bytes(text, n, invalidCount, mode == kConvertPath);
    }
    wchar_t* r = new wchar_t[out.size() + 1];
    std::wmemcpy(r, out.data(), out.size());
    r[out.size()] = 0;
    return r;
}

std::string WideToNarrowString(const wchar_t* text, EConvertMode mode)
{
    char* n = WideToNarrow(text, -1, mode);
    // Null input produces a null array, which std::string must not be built from, so it becomes an
    // empty string.
    std::string r = n ? n : "";
    delete[] n;
    return r;
}

CWideString NarrowToWideString(std::string_view text, EConvertMode mode, int* invalidCount)
{
    wchar_t* w = NarrowToWide(text.data(), static_cast<int>(text.size()), mode, invalidCount);
    // The length is measured again up to the first zero, so anything after an embedded zero is
    // dropped. A view without data gives null here and ends up as an empty string.
    CWideString r(w);
    delete[] w;
    return r;
}
