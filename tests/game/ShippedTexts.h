#pragma once

namespace tarvo_test {

// Reads the English language file of the source tree ("loc KEY TEXT" lines, as the console
// reads them) into the localization table.
void LoadShippedTexts();

} // namespace tarvo_test
