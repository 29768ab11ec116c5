#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// The game's one string class: UTF-32 wide characters, always zero-terminated,
// resized exactly on every change.
class CWideString {
public:
    CWideString();
    CWideString(const wchar_t* text);
    CWideString(const wchar_t* text, int length);
    CWideString(const CWideString& other);
    CWideString(CWideString&& other) noexcept;
    // Multibyte text in the user's encoding; byteLength -1 means up to the terminator.
    CWideString(const char* text, int byteLength);
    ~CWideString();

    CWideString& operator=(const CWideString& other);
    CWideString& operator=(CWideString&& other) noexcept;
    CWideString& operator=(const wchar_t* text);

    int Length() const { return m_Length; }
    bool IsEmpty() const { return m_Length == 0; }
    const wchar_t* CStr() const { return m_Buffer; }

    void Clear();
    void Assign(const CWideString& other);
    void Assign(const wchar_t* text);
    void Assign(const wchar_t* text, int length);
    void Append(const wchar_t* text);
    void Append(const CWideString& other);
    void Append(const wchar_t* text, int length);
    void AppendChar(wchar_t ch);

    bool Equals(const wchar_t* text) const;
    int Compare(const wchar_t* text, bool caseSensitive) const;
    int Compare(const CWideString& other, bool caseSensitive) const;
    int Find(wchar_t ch) const;
    wchar_t LastChar() const;
    bool Contains(const wchar_t* text) const;

    wchar_t& operator[](int i) { return m_Buffer[i]; }
    const wchar_t& operator[](int i) const { return m_Buffer[i]; }

    // printf-style formatting; the result must fit in 4095 characters, otherwise the string
    // becomes empty.
    bool Format(const wchar_t* format, ...);

    CWideString operator+(const wchar_t* text) const;
    CWideString operator+(const CWideString& other) const;
    bool operator==(const CWideString& other) const;
    bool operator!=(const CWideString& other) const { return !(*this == other); }

    // UTF-8 bytes of the string (invalid code points become U+FFFD).
    std::string ToUtf8() const;
    static CWideString FromUtf8(std::string_view bytes);

private:
    void Take(wchar_t* buffer, int length);

    int m_Length;
    wchar_t* m_Buffer;
};

// Conversions at the edges (files, paths, libraries, the operating system).
// kConvertUtf8 is always UTF-8 and needs no installed locale. kConvertUser follows the
// character-type locale taken from the environment; where that locale is UTF-8 or plain ASCII
// (the "C" locale) UTF-8 is used, so that names outside ASCII survive.
// kConvertPath is for file names: UTF-8, except that a byte which is not part of valid UTF-8
// becomes U+DC80 + byte and turns back into that same byte, so that a folder named in any
// encoding (HOME above all) comes back byte for byte, whatever the locale.
enum EConvertMode { kConvertUser, kConvertUtf8, kConvertPath };

// Sets the character-type locale from the environment. Numbers stay in the C locale.
void InitLocale();

// Each returns a new[] array the caller deletes, or null for a null input. Negative lengths mean
// the whole text. NarrowToWide replaces invalid byte sequences by U+FFFD and, when invalidCount
// is given, stores how many it replaced.
char* WideToNarrow(const wchar_t* text, int length, EConvertMode mode);
wchar_t* NarrowToWide(const char* text, int byteLength, EConvertMode mode, int* invalidCount = nullptr);

// Convenience forms of the above.
std::string WideToNarrowString(const wchar_t* text, EConvertMode mode);
CWideString NarrowToWideString(std::string_view text, EConvertMode mode, int* invalidCount = nullptr);

// Raw UTF-8 codec used by the conversions.
std::string EncodeUtf8(const wchar_t* text, size_t length);
std::wstring DecodeUtf8(const char* bytes, size_t length, int* invalidCount = nullptr);
