#pragma once
#include <string>

// The sizes the desktop's icon theme is given, each painted on its own.
inline constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
inline constexpr const char* kIconFileName = "tarvo.png";

// "<N>x<N>/apps", the theme's folder for a size.
inline std::string IconFolder(int size) { return std::to_string(size) + "x" + std::to_string(size) + "/apps"; }
