#pragma once
#include <cstdint>

#include "core/RefCount.h"
#include "core/WideString.h"

class CTokenizer;
class CTextFile;

// Flag bits of settings and commands.
constexpr uint32_t kConsoleVarArchive = 1;  // written to "Config.cfg" at exit
constexpr uint32_t kConsoleVarReadOnly = 2; // command text cannot change it once start-up is over

// A named entry of the console's one name space: a setting or a command.
class CConsoleObject {
public:
    CConsoleObject(const wchar_t* name, const wchar_t* usage, uint32_t flags);
    CConsoleObject(const CConsoleObject&) = delete;
    CConsoleObject& operator=(const CConsoleObject&) = delete;
    virtual ~CConsoleObject() = default;

    const wchar_t* GetName() const { return m_Name; }
    const wchar_t* GetUsage() const { return m_Usage; }
    uint32_t GetFlags() const { return m_Flags; }

protected:
    const wchar_t* m_Name;
    const wchar_t* m_Usage;
    uint32_t m_Flags;
};

class CConsoleVar;

// Told about every notified change of a setting. It may run during static initialisation, before
// the subsystem it drives exists, and must cope with that.
class CConsoleVarCallback : public CRefCountBase {
public:
    virtual void OnChanged(CConsoleVar* variable, const wchar_t* previousValue) = 0;
};

// A setting: its value is text, with float and integer views and optional bounds. Settings are
// process-wide objects that register themselves when constructed.
class CConsoleVar : public CConsoleObject {
public:
    CConsoleVar(const wchar_t* name, const wchar_t* defaultValue, uint32_t flags = 0, const wchar_t* usage = nullptr,
                bool hasMin = false, float min = 0.0f, bool hasMax = false, float max = 0.0f,
                const CSmartPtr<CConsoleVarCallback>& callback = CSmartPtr<CConsoleVarCallback>());
    ~CConsoleVar() override;

    const CWideString& GetString() const { return m_Value; }
    float GetFloat() const { return m_Float; }
    int GetInt() const { return m_Int; }
    bool GetBool() const { return m_Int != 0; }
    const wchar_t* GetDefault() const { return m_Default; }
    bool HasMin() const { return m_HasMin; }
    bool HasMax() const { return m_HasMax; }
    float GetMin() const { return m_Min; }
    float GetMax() const { return m_Max; }

    void SetString(const wchar_t* text, bool notify = true);
    void SetFloat(float value, bool notify = true);
    void SetInt(int value, bool notify = true);
    void Toggle(bool notify = true);
    // True when setting this text would bring the value into the bounds.
    bool IsOutOfRange(const wchar_t* text) const;

    // Returns the previous callback. A new callback is applied at once with the current value as
    // the previous one, so that it can act on the value the setting already has.
    CSmartPtr<CConsoleVarCallback> SetCallback(const CSmartPtr<CConsoleVarCallback>& callback);
    const CSmartPtr<CConsoleVarCallback>& GetCallback() const { return m_Callback; }

    CConsoleVar* GetNext() const { return m_Next; }

private:
    friend class CConsoleVarList;

    // Clamps to the bounds; true when the value had to be changed.
    bool Clamp(float& value) const;
    void Store(const CWideString& text, bool notify);

    const wchar_t* m_Default;
    CWideString m_Value;
    float m_Float = 0.0f;
    int m_Int = 0;
    bool m_HasMin;
    float m_Min;
    bool m_HasMax;
    float m_Max;
    CSmartPtr<CConsoleVarCallback> m_Callback;
    CConsoleVar* m_Next = nullptr;
};

// The registry of every setting. The newest registration is at the head.
class CConsoleVarList {
public:
    CConsoleVar* FindVar(const wchar_t* name) const;
    // A command line whose first word names a setting: shows it (one word) or sets it. False when
    // no setting has that name.
    bool ExecuteVarLine(const CTokenizer& tokens);
    // The body of "Config.cfg": every archived setting, head first. False when the file is not
    // open for writing or a write failed.
    bool WriteArchived(CTextFile& file) const;

    void Lock() { m_Locked = true; }
    // Only for a second start-up in the same process (tests).
    void Unlock() { m_Locked = false; }
    bool IsLocked() const { return m_Locked; }

    CConsoleVar* GetHead() const { return m_Head; }

private:
    friend class CConsoleVar;
    void Add(CConsoleVar* variable);
    void Remove(CConsoleVar* variable);

    CConsoleVar* m_Head = nullptr;
    bool m_Locked = false;
};

// Built on first use, so that settings of any file may register in any order.
CConsoleVarList& GetConsoleVarList();

// Truncates toward zero, saturating at the int range; NaN gives 0.
int TruncateToInt(float value);
