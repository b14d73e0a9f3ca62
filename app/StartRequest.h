// What a start of the window program asks for: files to choose and a mode,
// or an answer on the terminal (--help, --version, a wrong option).
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <optional>
#include <string>

#include "worker/RunMode.h"

struct StartRequest
{
    enum class Action
    {
        OpenWindow, // start (or reach) the window with files and the mode
        AnswerOnly, // --help or --version: the text goes to standard output
        Refuse      // a wrong command line: the text goes to standard error
    };
    Action action = Action::OpenWindow;
    // Empty: the window keeps the mode it shows.
    std::optional<RunMode> mode;
    // The names as given, in order; which of them are files the window decides.
    wxArrayString files;
    // The terminal's answer for AnswerOnly and Refuse.
    wxString answer;
};

// Exit statuses of a start that answers on the terminal.
constexpr int kExitAnswered = 0;
constexpr int kExitWrongUsage = 2;

// Reads the arguments after the program's name. Every name has already been
// turned into a wxString that gives back its very bytes (see StartArguments).
StartRequest ReadCommandLine(const wxArrayString& arguments);

// The request handed from one start to the window of another, and back.
std::string EncodeStartRequest(const StartRequest& request);
std::optional<StartRequest> DecodeStartRequest(const std::string& bytes);
