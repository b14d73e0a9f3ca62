// The set-up every engine test program shares: the toolkit's base library
// started as a front end starts it, and toolkit asserts that end the test.
#pragma once

#include <gtest/gtest.h>

#include <wx/init.h>
#include <wx/log.h>

#include <clocale>
#include <stdexcept>
#include <string>

class EngineEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        // The window sets the locale from the environment at start-up; so do
        // the tests, so that a C-locale run sees what the program would.
        std::setlocale(LC_ALL, "");
        ASSERT_TRUE(wxInitialize());
        wxSetAssertHandler(&EngineEnvironment::OnAssert);
    }
    void TearDown() override { wxUninitialize(); }

private:
    // The engine is then in a state the test did not mean to build: end the
    // test at once (gtest reports the exception) rather than go on from there.
    static void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                         const wxString& msg)
    {
        throw std::logic_error("toolkit assert at " + file.utf8_string() + ":" + std::to_string(line) + " in " +
                               func.utf8_string() + ": " + cond.utf8_string() + " " + msg.utf8_string());
    }
};

// Registers the environment once per test program (include from one file).
#define TALLYHASH_ENGINE_ENVIRONMENT                                                    \
    [[maybe_unused]] static ::testing::Environment* const kTallyhashEngineEnvironment = \
        ::testing::AddGlobalTestEnvironment(new EngineEnvironment)
