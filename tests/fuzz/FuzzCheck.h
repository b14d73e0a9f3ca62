// What every fuzz target shares: the entry point libFuzzer calls, a check
// that stops the run with the input kept, and the input cut into pieces.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <wx/debug.h>
#include <wx/string.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

// A broken promise of a reader is as much a find as a crash: abort, so that
// the fuzzer keeps the input and the regression runner fails on it.
#define FUZZ_CHECK(condition)                                                                  \
    do                                                                                         \
    {                                                                                          \
        if (!(condition))                                                                      \
        {                                                                                      \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                      \
        }                                                                                      \
    } while (false)

// A toolkit assert is a fault the window would show the user in a box: stop
// on it as on a crash.
inline const bool kToolkitAssertsStop = [] {
    wxSetAssertHandler([](const wxString& file, int line, const wxString& func, const wxString& cond,
                          const wxString& msg) {
        std::fprintf(stderr, "toolkit assert: %s:%d in %s(): %s %s\n", static_cast<const char*>(file.utf8_str()), line,
                     static_cast<const char*>(func.utf8_str()), static_cast<const char*>(cond.utf8_str()),
                     static_cast<const char*>(msg.utf8_str()));
        std::abort();
    });
    return true;
}();

// Takes the input from the front: bytes, small numbers and pieces of it.
class FuzzInput
{
public:
    FuzzInput(const std::uint8_t* data, std::size_t size) : m_rest(reinterpret_cast<const char*>(data), size) {}

    bool Empty() const { return m_rest.empty(); }
    std::string_view Rest() const { return m_rest; }

    // The next byte, 0 once the input is used up.
    unsigned Byte()
    {
        if (m_rest.empty())
            return 0;
        const auto byte = static_cast<unsigned char>(m_rest.front());
        m_rest.remove_prefix(1);
        return byte;
    }

    // Up to count bytes.
    std::string_view Take(std::size_t count)
    {
        const std::string_view taken = m_rest.substr(0, count);
        m_rest.remove_prefix(taken.size());
        return taken;
    }

    // The bytes up to the next separator (dropped), or to the end.
    std::string_view Until(char separator)
    {
        const std::size_t at = m_rest.find(separator);
        const std::string_view piece = m_rest.substr(0, at);
        m_rest.remove_prefix(at == std::string_view::npos ? m_rest.size() : at + 1);
        return piece;
    }

private:
    std::string_view m_rest;
};
