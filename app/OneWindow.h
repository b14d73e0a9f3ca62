// One window per user and display: the first start serves the later ones,
// which hand their files and mode to its window and end.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>

#include "app/StartRequest.h"

class wxSingleInstanceChecker;
class StartServer;

class OneWindow
{
public:
    // folder holds the lock and the channel (see StartFolder); tests give their own.
    explicit OneWindow(const wxString& folder);
    ~OneWindow();
    OneWindow(const OneWindow&) = delete;
    OneWindow& operator=(const OneWindow&) = delete;

    // True when the window of another start took request over (that start
    // said so). False when this start is the first, or when the other one
    // does not answer (it is starting or ending): this start then opens a
    // window of its own rather than lose the files.
    bool HandOver(const StartRequest& request);

    // From now on, the requests of later starts go to deliver, on the main thread.
    // False when the channel could not be opened (later starts then open
    // windows of their own). A lock whose live holder does not answer on the
    // channel is taken over.
    bool Serve(std::function<void(const StartRequest&)> deliver);
    // Called now and then: serves again when the lock or the channel has gone
    // (a window that ended took them along), or the lock became free.
    void KeepServing();
    bool Serving() const { return m_server != nullptr; }

private:
    bool ServeNow(bool takeOverSilentLock);
    wxString LockPath() const;
    bool ChannelIsThere() const;
    // False when the lock file is gone or names another process: a window
    // that ended took this start's files along, or another took them over.
    bool LockNamesThisStart() const;
    void LetGoOfWhatIsAnothers();

    std::function<void(const StartRequest&)> m_deliver;
    wxString m_name;
    wxString m_folder;
    std::unique_ptr<wxSingleInstanceChecker> m_checker;
    std::unique_ptr<StartServer> m_server;
};

// Where the lock and the channel live: the user's run-time folder where there
// is one (private to the user), else the home folder.
wxString StartFolder();
