#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What every harness shares: a private folder for the files an input is written to, and a
// check that stops the run (as a crash the fuzzer keeps) when a property does not hold.
namespace tarvo_fuzz {

// A folder of this process's own (on a memory file system when there is one, since inputs are
// written there by the thousand), made at the first call and removed at exit. Ends in "/".
const std::string& ScratchFolder();

// Writes the bytes as a file of the scratch folder (relative name, folders made as needed).
void WriteScratchFile(const std::string& name, const uint8_t* data, size_t size);

// The user's directory is the scratch folder's "user/", the installation directory the given
// folder (or "install/" of the scratch folder when empty).
void UseScratchDirectories(const std::string& installFolder);

// Gives the log a listener that drops every line, as the game's console takes them: lines
// logged with none attached are kept for one, which would cost every input more.
void DropLogLines();

// Reports the failed property on standard error and aborts, so that the input is kept.
[[noreturn]] void PropertyFailed(const char* what);

} // namespace tarvo_fuzz

#define TARVO_FUZZ_CHECK(condition)                                                                                    \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::tarvo_fuzz::PropertyFailed(#condition);                                                                  \
    } while (0)
