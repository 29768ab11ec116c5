#pragma once
#include <string>
#include <vector>

#include "console/Command.h"
#include "console/ConsoleVar.h"
#include "core/Tokenizer.h"
#include "support/TestSupport.h"

namespace console_test {

// Records every line it runs as its tokens joined by "|".
class CRecordCommand : public CCommand {
public:
    void Execute(CTokenizer& tokens) override
    {
        std::wstring line;
        for (int i = 0; i < tokens.GetCount(); ++i) {
            if (i)
                line += L"|";
            line += tokens.GetToken(i).CStr();
        }
        m_Lines.push_back(line);
    }
    std::vector<std::wstring> m_Lines;
};

// A temporary home, a fresh game controller with a recording command "rec", and every setting
// back at its default afterwards.
class CConsoleTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    CCommandController& Controller() { return *GetCommandController(); }
    void Run(const wchar_t* text);
    std::vector<std::wstring>& Ran() { return m_Record->m_Lines; }
    void WriteUserFile(const std::string& name, const std::string& bytes);
    void WriteInstallFile(const std::string& name, const std::string& bytes);

    tarvo_test::CTempHome* m_Home = nullptr;
    CSmartPtr<CRecordCommand> m_Record;
};

void ResetAllSettings();

} // namespace console_test
