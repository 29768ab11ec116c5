/*
 * Turns window sizes into places to click and compares pictures of the running game, so that a
 * test can act on what is seen instead of on fixed delays. The waits are polls through WaitFor: a
 * closure looks at a new picture, or at the game's whole output so far, and answers whether the
 * wanted state is reached. State carried between polls lives in locals the closure captures, so
 * each call starts afresh. The last functions read back the files a run leaves.
 */
#include "MousePlaySupport.h"

#include "WindowSupport.h"

#include "support/TestSupport.h"
#include "ui/GameMenus.h"
#include "ui/MainMenuLayout.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace tarvo_test {

void CScreenMap::Zone(int zone, int& x, int& y) const
{
    // The layout's shape is held between 4:3 and 16:9, and its shorter side is the unit for zone
    // offsets. At 1280 x 720 the unit is 720; at 1000 x 1000 the height is cut to 750, which
    // becomes the unit.
    const float w = static_cast<float>(m_W), h = static_cast<float>(m_H);
    float lw = w, lh = h;
    if (w / h > 16.0f / 9.0f)
        lw = 16.0f / 9.0f * h;
    else if (w / h < 4.0f / 3.0f)
        lh = 0.75f * w;
    const float u = std::min(lw, lh);
    const ZoneButtonLayout& z = kZoneButtons[zone];
    x = static_cast<int>(0.5f * w + u * z.m_X);
    // The layout measures upwards from the bottom edge and the pointer downwards from the top,
    // hence the subtraction.
    y = m_H - static_cast<int>(0.42f * h + u * z.m_Y);
}

int CScreenMap::Row(int k) const
{
    const MenuLayout l = MenuLayout::ForView(m_W, m_H);
    return m_H - l.RowY(k) - l.m_RowHeight / 2;
}

void CScreenMap::MusicSlider(float gain, int& x, int& y) const
{
    const MenuLayout l = MenuLayout::ForView(m_W, m_H);
    // A gain of 0.3 lands 47 + 85 = 132 pixels right of the column's edge.
    x = l.m_ColumnX + 47 + static_cast<int>(gain * 285.0f);
    y = m_H - static_cast<int>(std::trunc(0.485f * static_cast<float>(m_H))) - 4;
}

double ZoneGreen(const WindowShot& shot, const CScreenMap& map, int zone)
{
    int x = 0, y = 0;
    map.Zone(zone, x, y);
    const double red = shot.Mean(x - 35, y - 35, x + 35, y + 35, 0);
    // The floor of 1 keeps a square without red from dividing by zero.
    return 100.0 * shot.Mean(x - 35, y - 35, x + 35, y + 35, 1) / std::max(red, 1.0);
}

bool WaitForStillSquare(CPointer& p, int x, int y, int half, WindowShot& shot,
                        const std::function<bool(const WindowShot&)>& ready, double tolerance, double seconds)
{
    constexpr size_t kFrames = 5;
    std::vector<std::vector<double>> recent;
    WindowShot last;
    return WaitFor(
        [&] {
            WindowShot now = p.Shot();
            if (now.m_Rgb.empty() || now.m_Rgb == last.m_Rgb)
                return false; // no new frame yet
            // Copied, as the picture itself is moved into the caller's shot further down.
            last = now;
            if (!ready(now)) {
                // The five frames must follow each other, so one that is not ready starts the
                // count again.
                recent.clear();
                return false;
            }
            recent.push_back({now.Mean(x - half, y - half, x + half, y + half, 0),
                              now.Mean(x - half, y - half, x + half, y + half, 1),
                              now.Mean(x - half, y - half, x + half, y + half, 2)});
            if (recent.size() > kFrames)
                recent.erase(recent.begin());
            shot = std::move(now);
            if (recent.size() < kFrames)
                return false;
            // Lowest against highest over all five frames also catches a slow drift that
            // neighbouring frames would hide. Means from 100.2 to 101.1 pass a tolerance of 1.0; a
            // spread of exactly 1.0 does not.
            for (size_t c = 0; c < 3; ++c) {
                double low = recent[0][c], high = low;
                for (const std::vector<double>& r : recent) {
                    low = std::min(low, r[c]);
                    high = std::max(high, r[c]);
                }
                if (high - low >= tolerance)
                    return false;
            }
            return true;
        },
        seconds);
}

bool ForNewFrames(CPointer& p, int count, const std::function<void(const WindowShot&)>& each, double seconds)
{
    // The picture already showing is the baseline and is not handed to the callback.
    WindowShot last = p.Shot();
    int seen = 0;
    return WaitFor(
        [&] {
            WindowShot now = p.Shot();
            if (now.m_Rgb.empty() || now.m_Rgb == last.m_Rgb)
                return false;
            each(now);
            last = std::move(now);
            return ++seen >= count;
        },
        seconds);
}

int CountInOutput(const CGameProcess& game, const std::string& text)
{
    const std::string output = game.Output();
    int found = 0;
    // Steps over each match whole, so matches never overlap; the text must not be empty, or the
    // search would not advance.
    for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + text.size()))
        ++found;
    return found;
}

bool WaitForLine(const CGameProcess& game, const std::string& text, int count, double seconds)
{
    // Counts from the start of the output, not from this call: a page opened for the second time
    // needs a count of 2.
    return WaitFor([&] { return CountInOutput(game, text) >= count; }, seconds);
}

bool PlayThroughCards(const CGameProcess& game, CPointer& p, const std::string& level, int attempt, double seconds)
{
    int answered = 0;
    return WaitFor(
        [&] {
            if (CountInOutput(game, level + "the player is in control") >= attempt)
                return true;
            // One key for each logged card, at most one per poll; control is checked first, so no
            // key is sent once the player has it.
            if (CountInOutput(game, level + "a card waits for the continue key") > answered) {
                p.Key("space");
                ++answered;
            }
            return false;
        },
        seconds);
}

void KeepShot(const WindowShot& shot, const std::string& name)
{
    std::filesystem::create_directories("shots");
    std::ofstream out("shots/" + name + ".ppm", std::ios::binary);
    out << "P6\n" << shot.m_Width << " " << shot.m_Height << "\n255\n";
    out.write(reinterpret_cast<const char*>(shot.m_Rgb.data()), static_cast<std::streamsize>(shot.m_Rgb.size()));
}

std::string ScorePath(const CTempHome& home) { return home.UserDir() + "Stats/LocalPlayer.sco"; }

ReadScores ReadScoreFile(const std::string& path)
{
    ReadScores out;
    const std::string bytes = ReadFileBytes(path);
    size_t at = 0;
    // Reads four bytes, lowest first (02 00 00 00 is 2), and moves on only when all four are
    // there.
    auto u32 = [&](uint32_t& v) {
        if (at + 4 > bytes.size())
            return false;
        v = 0;
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        at += 4;
        return true;
    };
    uint32_t version = 0, levels = 0;
    if (bytes.empty() || bytes[0] != 0)
        return out;
    at = 1;
    if (!u32(version) || version != 2 || !u32(levels))
        return out;
    for (uint32_t l = 0; l < levels; ++l) {
        uint32_t keyBytes = 0, entries = 0;
        if (!u32(keyBytes) || keyBytes % 4 != 0)
            return out;
        // Each character takes four bytes, so "I-1" is stored as 12; only the low byte is kept.
        std::string key;
        for (uint32_t i = 0; i < keyBytes / 4; ++i) {
            uint32_t c = 0;
            if (!u32(c))
                return out;
            key += static_cast<char>(c);
        }
        if (!u32(entries))
            return out;
        std::vector<std::pair<float, float>> list;
        for (uint32_t e = 0; e < entries; ++e) {
            uint32_t a = 0, b = 0;
            if (!u32(a) || !u32(b))
                return out;
            float fa = 0, fb = 0;
            // The four bytes are a float's bit pattern, so they are copied, not converted.
            std::memcpy(&fa, &a, 4);
            std::memcpy(&fb, &b, 4);
            list.emplace_back(fa, fb);
        }
        out.m_Levels.emplace_back(key, list);
    }
    // Bytes left over make the file invalid, just as an early return does; levels read before a
    // failure stay in the result.
    out.m_Valid = at == bytes.size();
    return out;
}

float ConfigValue(const std::string& config, const std::string& name)
{
    const size_t at = config.find(name + " \"");
    if (at == std::string::npos)
        return std::nanf("");
    // Skips the name, the space and the opening quote; strtof stops by itself at the closing one.
    return std::strtof(config.c_str() + at + name.size() + 2, nullptr);
}

} // namespace tarvo_test
