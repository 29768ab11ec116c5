/*
 * Builds and takes down the global state that console tests share: a temporary home, the command
 * controller with its "rec" command, key bindings, localized texts and setting values. Run queues
 * text and executes it at once, so a test can read what "rec" received straight after.
 */
#include "ConsoleTestSupport.h"

#include "console/Console.h"
#include "console/KeyBindings.h"
#include "console/Localization.h"

namespace console_test {

void ResetAllSettings()
{
    for (CConsoleVar* v = GetConsoleVarList().GetHead(); v; v = v->GetNext())
        v->SetString(v->GetDefault(), false);
    // A lock left by a test would otherwise carry over into the next one.
    GetConsoleVarList().Unlock();
}

void CConsoleTest::SetUp()
{
    m_Home = new tarvo_test::CTempHome;
    GetCommandController() = new CCommandController;
    m_Record = new CRecordCommand;
    Controller().RegisterCommand(L"rec", CSmartPtr<CCommand>(m_Record));
}

void CConsoleTest::TearDown()
{
    GetLog().AttachConsole(CSmartPtr<ILogListener>());
    GetConsole().Release();
    GetCommandController().Release();
    ShutdownKeyBindings();
    ClearLocalizedTexts();
    ResetAllSettings();
    delete m_Home;
    m_Home = nullptr;
}

void CConsoleTest::Run(const wchar_t* text)
{
    Controller().AddText(text);
    Controller().ExecuteBuffer();
}

void CConsoleTest::WriteUserFile(const std::string& name, const std::string& bytes)
{
    tarvo_test::WriteFileBytes(m_Home->UserDir() + name, bytes);
}

void CConsoleTest::WriteInstallFile(const std::string& name, const std::string& bytes)
{
    tarvo_test::WriteFileBytes(m_Home->InstallDir() + name, bytes);
}

} // namespace console_test
