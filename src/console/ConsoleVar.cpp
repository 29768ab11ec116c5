/*
 * Gives each setting a text value with float and integer views, and keeps all settings in one
 * linked list for the console and the config writer. The setters bring a value into the bounds,
 * refresh both number views and then pass the text to Store, which replaces the old text and tells
 * the callback. Constructor and destructor link and unlink the object, so the list owns none of
 * its entries. ExecuteVarLine reads or changes a setting from command text, and WriteArchived
 * prints lines of that same form.
 */
#include "console/ConsoleVar.h"

#include "core/File.h"
#include "core/Log.h"
#include "core/Tokenizer.h"

#include <cfloat>
#include <climits>
#include <cmath>
#include <cwchar>
#include <strings.h>

namespace {

const wchar_t* const kNoUsage = L"<no usage text>";

// The number at the start of a text, as a float; no number gives 0. "nan" counts as no number:
// a NaN would slip past every bound (and stall the frame limiter on maxFramerate).
float ParseFloat(const wchar_t* text)
{
    double d = std::wcstod(text, nullptr);
    if (std::isnan(d))
        return 0.0f;
    // Converting a double outside the float range is undefined, so such values become infinities
    // first: "1e39" gives +infinity, which a maximum clamps and TruncateToInt saturates.
    if (d > FLT_MAX)
        return INFINITY;
    if (d < -FLT_MAX)
        return -INFINITY;
    return static_cast<float>(d);
}

CWideString FloatText(float value)
{
    CWideString text;
    text.Format(L"%f", static_cast<double>(value));
    return text;
}

} // namespace

int TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // The limit is 2^31, which a float holds exactly, while INT_MAX would round up to it. The next
    // float below is 2147483520, which the cast can take.
    if (value >= 2147483648.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(value);
}

// ---- CConsoleObject ----

CConsoleObject::CConsoleObject(const wchar_t* name, const wchar_t* usage, uint32_t flags)
    : m_Name(name ? name : L""), m_Usage(usage ? usage : kNoUsage), m_Flags(flags)
{
}

// ---- CConsoleVar ----

CConsoleVar::CConsoleVar(const wchar_t* name, const wchar_t* defaultValue, uint32_t flags, const wchar_t* usage,
                         bool hasMin, float min, bool hasMax, float max,
                         const CSmartPtr<CConsoleVarCallback>& callback)
    : CConsoleObject(name, usage, flags), m_Default(defaultValue ? defaultValue : L""), m_HasMin(hasMin), m_Min(min),
      m_HasMax(hasMax), m_Max(max), m_Callback(callback)
{
    // The default is clamped like any later text, though GetDefault keeps it as written. A
    // callback given to the constructor runs here, before FindVar can find this object. Name,
    // usage and default are kept as pointers, so their texts must outlive the setting.
    SetString(m_Default, true);
    GetConsoleVarList().Add(this);
}

CConsoleVar::~CConsoleVar()
{
    // Settings made for a while (tests, tools) must not leave a dangling entry behind.
    GetConsoleVarList().Remove(this);
}

// Both bounds are inclusive: a value equal to one is left alone and gives false.
bool CConsoleVar::Clamp(float& value) const
{
    if (m_HasMin && value < m_Min) {
        value = m_Min;
        return true;
    }
    if (m_HasMax && value > m_Max) {
        value = m_Max;
        return true;
    }
    return false;
}

void CConsoleVar::SetString(const wchar_t* text, bool notify)
{
    if (!text)
        text = L"";
    float value = ParseFloat(text);
    bool clamped = Clamp(value);
    // Both number views are set before Store, because the callback may read them. With a maximum
    // of 10, "12.5" gives 10.0, 10 and the text "10.000000".
    m_Float = value;
    m_Int = TruncateToInt(value);
    // Unclamped texts stay exactly as written ("0.9f", "abc", "1e3").
    Store(clamped ? FloatText(value) : CWideString(text), notify);
}

void CConsoleVar::SetFloat(float value, bool notify)
{
    if (std::isnan(value))
        value = 0.0f;
    Clamp(value);
    m_Float = value;
    m_Int = TruncateToInt(value);
    // The text has six decimals while m_Float keeps full precision: 0.0000001 is stored as
    // "0.000000".
    Store(FloatText(value), notify);
}

void CConsoleVar::SetInt(int value, bool notify)
{
    // Clamping works on floats, so the integer makes a round trip through one. Above 2^24 that
    // rounds: 16777217 is stored as 16777216.
    float f = static_cast<float>(value);
    Clamp(f);
    m_Float = f;
    m_Int = TruncateToInt(f);
    CWideString text;
    text.Format(L"%i", m_Int);
    Store(text, notify);
}

bool CConsoleVar::IsOutOfRange(const wchar_t* text) const
{
    float value = ParseFloat(text ? text : L"");
    return Clamp(value);
}

// Tests the truncated integer, so 0.5 counts as off and becomes 1, while 7 becomes 0.
void CConsoleVar::Toggle(bool notify) { SetInt(m_Int == 0 ? 1 : 0, notify); }

void CConsoleVar::Store(const CWideString& text, bool notify)
{
    if (!m_Callback) {
        m_Value = text;
        return;
    }
    // Copied before the overwrite, since the callback is handed the old text. Old and new are not
    // compared, so storing an equal text still notifies.
    CWideString previous(m_Value);
    m_Value = text;
    if (notify) {
        // Held here so that a callback that replaces itself is not freed while it runs.
        CSmartPtr<CConsoleVarCallback> callback(m_Callback);
        callback->OnChanged(this, previous.CStr());
    }
}

CSmartPtr<CConsoleVarCallback> CConsoleVar::SetCallback(const CSmartPtr<CConsoleVarCallback>& callback)
{
    CSmartPtr<CConsoleVarCallback> previous(m_Callback);
    // Setting the callback that is already in place does nothing, and a null one only removes the
    // old.
    if (callback.Get() != m_Callback.Get()) {
        m_Callback = callback;
        if (m_Callback) {
            CSmartPtr<CConsoleVarCallback> held(m_Callback);
            // A copy, because the callback may set this variable again while it still reads the
            // text it was given.
            CWideString current(m_Value);
            held->OnChanged(this, current.CStr());
        }
    }
    return previous;
}

// ---- CConsoleVarList ----

CConsoleVarList& GetConsoleVarList()
{
    // Each setting calls this from its constructor, so the list is complete before any static
    // setting is, and outlasts it at exit, when the destructor unlinks it.
    static CConsoleVarList s_List;
    return s_List;
}

void CConsoleVarList::Add(CConsoleVar* variable)
{
    // Duplicate names are not refused: FindVar starts at the head, so the newest one hides the
    // older.
    variable->m_Next = m_Head;
    m_Head = variable;
}

void CConsoleVarList::Remove(CConsoleVar* variable)
{
    // Walks the links rather than the nodes, so the head needs no case of its own. A setting that
    // is not in the list changes nothing.
    for (CConsoleVar** link = &m_Head; *link; link = &(*link)->m_Next) {
        if (*link == variable) {
            *link = variable->m_Next;
            variable->m_Next = nullptr;
            return;
        }
    }
}

CConsoleVar* CConsoleVarList::FindVar(const wchar_t* name) const
{
    if (!name)
        return nullptr;
    for (CConsoleVar* v = m_Head; v; v = v->m_Next)
        if (wcscasecmp(v->GetName(), name) == 0)
            return v;
    return nullptr;
}

bool CConsoleVarList::ExecuteVarLine(const CTokenizer& tokens)
{
    CConsoleVar* v = FindVar(tokens.GetToken(0).CStr());
    if (!v)
        return false;
    if (tokens.GetCount() == 1) {
        LogPrint(L"%ls  \"%ls\" : \"%ls\"", v->GetName(), v->GetString().CStr(), v->GetDefault());
        return true;
    }
    // True means that the line was recognised, not that the value changed: a locked read-only
    // setting refuses silently.
    if (m_Locked && (v->GetFlags() & kConsoleVarReadOnly))
        return true;
    const CWideString& value = tokens.GetToken(1);
    // Text equal to the current value is not stored again, so no callback runs.
    if (value.Compare(v->GetString(), true) != 0) {
        // Asked before SetString, which replaces the text by the bound. The warning then shows
        // both the requested text and the value now stored.
        bool outOfRange = v->IsOutOfRange(value.CStr());
        v->SetString(value.CStr(), true);
        if (outOfRange)
            LogWarning(L"%ls: \"%ls\" is out of range, set to %ls", v->GetName(), value.CStr(), v->GetString().CStr());
    }
    return true;
}

bool CConsoleVarList::WriteArchived(CTextFile& file) const
{
    if (!file.IsWriting())
        return false;
    // The chain stops at the first failed write, and the loop below then writes nothing.
    bool ok = file.WriteText(L"/////////////////////////\n") && file.WriteText(L"// variables\n") &&
              file.WriteText(L"\n");
    for (CConsoleVar* v = m_Head; v && ok; v = v->m_Next) {
        if (!(v->GetFlags() & kConsoleVarArchive))
            continue;
        // The value goes between double quotes and the file is read back as command text, where
        // nothing escapes a quote or a line break: such characters are dropped, so that the line
        // reads back as one setting and can never start a command of its own.
        const CWideString& value = v->GetString();
        CWideString clean;
        bool dropped = false;
        for (int i = 0; i < value.Length(); ++i) {
            wchar_t c = value[i];
            if (c == L'"' || c == L'\n' || c == L'\r') {
                dropped = true;
                continue;
            }
            clean.AppendChar(c);
        }
        if (dropped)
            LogWarning(L"%ls: double quotes and line breaks removed from the saved value", v->GetName());
        // An overlong value is left out whole rather than cut. The result is not affected, so true
        // does not mean that every archived setting was written.
        if (clean.Length() >= CTokenizer::kMaxTokenLength) {
            LogWarning(L"%ls: value of %i characters is too long to save", v->GetName(), clean.Length());
            continue;
        }
        ok = file.PrintF(L"%ls \"%ls\"\n", v->GetName(), clean.CStr());
    }
    return ok;
}
