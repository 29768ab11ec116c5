/*
 * Fills the localization table from the source tree's language file, one line at a time; a failed
 * ASSERT leaves only this function, so the calling test goes on.
 */
#include "ShippedTexts.h"

#include "console/Localization.h"
#include "core/Tokenizer.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <string>

namespace tarvo_test {

void LoadShippedTexts()
{
    const char* dir = std::getenv("TARVO_SOURCE_DIR");
    ASSERT_NE(dir, nullptr) << "TARVO_SOURCE_DIR is not set";
    const std::string text = ReadFileBytes(std::string(dir) + "/data/Tarvo-en.loc");
    ASSERT_FALSE(text.empty());
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        // The last line may lack a newline; at then becomes size + 1 and ends the loop.
        if (end == std::string::npos)
            end = text.size();
        CWideString line = CWideString::FromUtf8(text.substr(at, end - at));
        at = end + 1;
        CTokenizer tokens;
        tokens.Tokenize(line.CStr());
        if (tokens.GetCount() >= 3 && tokens.GetToken(0) == CWideString(L"loc"))
            SetLocalizedText(tokens.GetToken(1).CStr(), tokens.GetToken(2).CStr());
    }
}

} // namespace tarvo_test
