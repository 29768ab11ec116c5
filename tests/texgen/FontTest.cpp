// The game's font in the game folder: the packaged face, its licence beside it, and a glyph
// for every character the language files and Latin-1 text need.
#include <filesystem>
#include <set>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/WideString.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;

namespace {

std::string FontPath() { return tarvo_test::GameDir() + "/Fonts/FortuneCity.ttf"; }

} // namespace

TEST(Font, TheFontIsThePackagedFaceWithItsLicenceBesideIt)
{
    std::string copy = tarvo_test::ReadFileBytes(FontPath());
    // A missing file reads as an empty string, so without this check two missing files would
    // compare equal below.
    ASSERT_FALSE(copy.empty()) << FontPath();
    EXPECT_TRUE(copy == tarvo_test::ReadFileBytes(TARVO_FONT_SOURCE)) << "the font is copied unmodified";
    std::string licence = tarvo_test::ReadFileBytes(tarvo_test::GameDir() + "/Fonts/FortuneCity-copyright.txt");
    EXPECT_NE(licence.find("SIL OPEN FONT LICENSE Version 1.1"), std::string::npos) << "the licence travels with the font";
}

TEST(Font, EveryCharacterOfTheLanguageFilesAndOfLatin1HasAGlyph)
{
    // A set, so a character used many times is looked up once and the missing ones are listed in
    // ascending order.
    std::set<char32_t> wanted;
    for (char32_t c = 0x20; c < 0x7F; ++c)
        wanted.insert(c);
    // The gap from 0x7F to 0x9F holds control characters, which need no glyph.
    for (char32_t c = 0xA0; c <= 0xFF; ++c)
        wanted.insert(c);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(tarvo_test::SourceDir() + "/data")) {
        if (entry.path().extension() != ".loc")
            continue;
        ++files;
        // The whole file counts, keys and any comments included; only characters below 0x20, such
        // as line breaks and tabs, are left out.
        CWideString text = CWideString::FromUtf8(tarvo_test::ReadFileBytes(entry.path().string()));
        for (int i = 0; i < text.Length(); ++i)
            if (static_cast<char32_t>(text[i]) >= 0x20)
                wanted.insert(static_cast<char32_t>(text[i]));
    }
    // Without a language file the test would pass on the two fixed ranges alone.
    EXPECT_GE(files, 1) << "no language file found";

    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ASSERT_EQ(FT_Init_FreeType(&library), 0);
    ASSERT_EQ(FT_New_Face(library, FontPath().c_str(), 0, &face), 0) << FontPath();
    std::string missing;
    for (char32_t c : wanted) {
        // FreeType returns index 0 for a character the face does not map. Gathering them, for
        // example " U+00E9", lets one failure name them all.
        if (FT_Get_Char_Index(face, static_cast<FT_ULong>(c)) == 0) {
            char name[16];
            std::snprintf(name, sizeof name, " U+%04X", static_cast<unsigned>(c));
            missing += name;
        }
    }
    // The face goes first, because closing the library also frees the faces still open in it.
    FT_Done_Face(face);
    FT_Done_FreeType(library);
    EXPECT_TRUE(missing.empty()) << "no glyph for" << missing;
}
