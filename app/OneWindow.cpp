#include "app/OneWindow.h"

#include "app/Terminal.h"

#include <wx/app.h>
#include <wx/file.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/intl.h>
#include <wx/ipc.h>
#include <wx/snglinst.h>
#include <wx/utils.h>
#ifndef __WINDOWS__
#include <wx/datstrm.h>
#include <wx/sckaddr.h>
#include <wx/sckstrm.h>
#include <wx/socket.h>
#endif

#include <chrono>
#include <cstdlib>
#include <thread>

namespace
{

const char* const kTopic = "start";
const char* const kReceived = "received";

// Per user (the lock and channel sit in the user's own folder, and the name
// says whose) and per display: a window on another screen is of no use.
wxString InstanceName()
{
    wxString display;
#ifndef __WINDOWS__
    wxGetEnv("DISPLAY", &display);
    if (display.empty())
        wxGetEnv("WAYLAND_DISPLAY", &display);
#endif
    wxString name;
    for (wxUniChar c : "tallyhash-" + wxGetUserId() + "-" + display)
        name += (c.IsAscii() && (wxIsalnum(c) || c == '-' || c == '_' || c == '.')) ? c : wxUniChar('_');
    return name;
}

// The channel's name: a socket in the folder, or on Windows a service of the session.
wxString ServiceName(const wxString& folder, const wxString& name)
{
#ifdef __WINDOWS__
    (void)folder;
    return name;
#else
    return folder + "/" + name + ".socket";
#endif
}

wxString LockName(const wxString& name)
{
    return name + ".lock";
}

// A later start gives up on the window of another after this long, and opens
// its own: that window may be frozen, or ending.
constexpr auto kHandOverTime = std::chrono::seconds(4);
// The longest wait of one step (connect, request, answer).
constexpr long kStepSeconds = 2;

#ifndef __WINDOWS__
// The channel's own code for the greeting that opens a conversation.
constexpr wxUint8 kGreeting = 10;

// Whether the window behind the channel answers at all, within a step's time.
// The toolkit's own client would wait for its greeting for many minutes, and
// a frozen window accepts connections (the system does) but never answers.
bool Answers(const wxString& service)
{
    wxUNIXaddress address;
    address.Filename(service);
    // Not wxSOCKET_BLOCK: that reads without any time limit. Called before
    // the event loop runs, so the waits dispatch no events either.
    wxSocketClient socket(wxSOCKET_WAITALL);
    socket.SetTimeout(kStepSeconds);
    if (!socket.Connect(address, true))
        return false;
    {
        wxSocketOutputStream stream(socket);
        wxDataOutputStream out(stream);
        out.Write8(kGreeting);
        out.WriteString(kTopic);
    }
    wxUint8 answer = 0;
    socket.Read(&answer, 1);
    return !socket.Error() && socket.LastCount() == 1 && answer == kGreeting;
}

// The toolkit's client, with every step of its connection bounded in time.
class StartClientConnection : public wxTCPConnection
{
public:
    void BoundSteps()
    {
        if (m_sock)
            m_sock->SetTimeout(kStepSeconds);
    }
};

class StartClient : public wxTCPClient
{
public:
    wxConnectionBase* OnMakeConnection() override { return new StartClientConnection; }
};
#else
// DDE bounds its own transactions in time.
bool Answers(const wxString&)
{
    return true;
}
using StartClient = wxClient;
#endif

// Why the folder cannot hold the lock and the channel; empty when it can.
wxString FolderProblem(const wxString& folder, const wxString& name)
{
#ifdef __WINDOWS__
    (void)folder;
    (void)name;
    return wxString();
#else
    for (const wxString& path : {ServiceName(folder, name), folder + "/" + LockName(name)})
    {
        // What the toolkit would remove to make the channel: a socket, or a
        // lock file, and nothing else.
        const bool isChannel = path.EndsWith(".socket");
        const int wanted = isChannel ? wxFILE_EXISTS_SOCKET : wxFILE_EXISTS_REGULAR;
        if (!wxFileName::Exists(path, wxFILE_EXISTS_ANY | wxFILE_EXISTS_NO_FOLLOW) ||
            wxFileName::Exists(path, wanted | wxFILE_EXISTS_NO_FOLLOW))
            continue;
        if (wxFileName::Exists(path, wxFILE_EXISTS_DIR | wxFILE_EXISTS_NO_FOLLOW))
            return path + _(" is a folder");
        return path + (isChannel ? _(" is not a socket") : _(" is not a regular file"));
    }
    if (!wxFileName::IsDirWritable(folder))
        return folder + _(" can't be written");
    return wxString();
#endif
}

} // namespace

// One connection per later start: its request, then its question whether
// the request arrived.
class StartConnection : public wxConnection
{
public:
    explicit StartConnection(std::function<void(const StartRequest&)> deliver) : m_deliver(std::move(deliver)) {}

    bool OnExecute(const wxString&, const void* data, size_t size, wxIPCFormat) override
    {
        const std::optional<StartRequest> request = DecodeStartRequest(std::string(static_cast<const char*>(data),
                                                                                   size));
        if (!request)
            return false;
        m_received = true;
        // Out of the channel's own callback: the window may show boxes.
        wxTheApp->CallAfter([deliver = m_deliver, request = *request] { deliver(request); });
        return true;
    }

    const void* OnRequest(const wxString&, const wxString& item, size_t* size, wxIPCFormat) override
    {
        m_answer = m_received && item == kReceived ? "yes" : "no";
        *size = m_answer.size() + 1;
        return m_answer.c_str();
    }

private:
    std::function<void(const StartRequest&)> m_deliver;
    bool m_received = false;
    std::string m_answer;
};

class StartServer : public wxServer
{
public:
    explicit StartServer(std::function<void(const StartRequest&)> deliver) : m_deliver(std::move(deliver)) {}

    wxConnectionBase* OnAcceptConnection(const wxString& topic) override
    {
        return topic == kTopic ? new StartConnection(m_deliver) : nullptr;
    }

private:
    std::function<void(const StartRequest&)> m_deliver;
};

wxString StartFolder()
{
    wxString folder;
    if (!wxGetEnv("XDG_RUNTIME_DIR", &folder) || folder.empty() || !wxDirExists(folder))
        return wxGetHomeDir();
    // Whatever is in the way is left alone: it may be the user's.
    const wxString problem = FolderProblem(folder, InstanceName());
    if (problem.empty())
        return folder;
    AnswerOnTerminal("tallyhash: " + problem + _(", so the home folder holds the channel between starts instead.\n"),
                     true);
    return wxGetHomeDir();
}

OneWindow::OneWindow(const wxString& folder) : m_name(InstanceName()), m_folder(folder) {}

bool OneWindow::HandOver(const StartRequest& request)
{
    m_checker = std::make_unique<wxSingleInstanceChecker>();
    if (!m_checker->Create(LockName(m_name), m_folder) || !m_checker->IsAnotherRunning())
        return false;

    // The first start may not be serving yet: it takes the lock before it
    // opens the channel. Ask again for a few seconds before giving up; no
    // step waits longer than that either.
    const std::string bytes = EncodeStartRequest(request);
    const wxString service = ServiceName(m_folder, m_name);
    StartClient client;
    const auto giveUp = std::chrono::steady_clock::now() + kHandOverTime;
    do
    {
        wxLogNull quiet; // a refused connection is expected here
        if (Answers(service))
        {
            std::unique_ptr<wxConnectionBase> connection(client.MakeConnection("localhost", service, kTopic));
            if (connection)
            {
#ifndef __WINDOWS__
                static_cast<StartClientConnection*>(connection.get())->BoundSteps();
#endif
                bool received = false;
                if (connection->Execute(bytes.data(), bytes.size(), wxIPC_PRIVATE))
                {
                    size_t size = 0;
                    const void* answer = connection->Request(kReceived, &size, wxIPC_PRIVATE);
                    received = answer && size >= 3 && std::string(static_cast<const char*>(answer), 3) == "yes";
                }
                connection->Disconnect();
                if (received)
                    return true;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    } while (std::chrono::steady_clock::now() < giveUp);
    return false;
}

bool OneWindow::Serve(std::function<void(const StartRequest&)> deliver)
{
    m_deliver = std::move(deliver);
    return ServeNow(true);
}

bool OneWindow::ServeNow(bool takeOverSilentLock)
{
    if (m_checker && !m_checker->IsAnotherRunning() && !LockNamesThisStart())
        LetGoOfWhatIsAnothers();
    if (!m_checker || m_checker->IsAnotherRunning())
    {
        // The lock as it is now: its holder when this start began may have ended.
        m_checker = std::make_unique<wxSingleInstanceChecker>();
        if (!m_checker->Create(LockName(m_name), m_folder))
            return false;
        if (m_checker->IsAnotherRunning())
        {
            // A live holder that does not answer on the channel serves
            // nothing: a window still closing, a frozen one, or a process
            // that is not ours at all (its number reused). Left alone, every
            // later start would open a window of its own.
            if (!takeOverSilentLock || Answers(ServiceName(m_folder, m_name)))
                return false;
            m_checker.reset();
            wxRemoveFile(LockPath());
            m_checker = std::make_unique<wxSingleInstanceChecker>();
            if (!m_checker->Create(LockName(m_name), m_folder) || m_checker->IsAnotherRunning())
                return false;
        }
    }
    if (m_server && ChannelIsThere())
        return true;
    m_server.reset();
    m_server = std::make_unique<StartServer>(m_deliver);
    if (!m_server->Create(ServiceName(m_folder, m_name)))
    {
        m_server.reset();
        return false;
    }
    return true;
}

void OneWindow::KeepServing()
{
    if (m_deliver && !(m_server && ChannelIsThere() && LockNamesThisStart()))
        ServeNow(false);
}

wxString OneWindow::LockPath() const
{
    return m_folder + wxFILE_SEP_PATH + LockName(m_name);
}

bool OneWindow::ChannelIsThere() const
{
#ifdef __WINDOWS__
    return true;
#else
    return wxFileName::Exists(ServiceName(m_folder, m_name), wxFILE_EXISTS_SOCKET | wxFILE_EXISTS_NO_FOLLOW);
#endif
}

bool OneWindow::LockNamesThisStart() const
{
#ifdef __WINDOWS__
    return true;
#else
    // The lock file holds its owner's process number as text.
    wxFile file;
    char text[32] = {};
    {
        wxLogNull quiet; // a missing lock is an answer too
        if (!file.Open(LockPath()) || file.Read(text, sizeof text - 1) == wxInvalidOffset)
            return false;
    }
    return std::strtoul(text, nullptr, 10) == wxGetProcessId();
#endif
}

void OneWindow::LetGoOfWhatIsAnothers()
{
    // Both would remove their files by name, and those names are another
    // window's by now: they are let go without a word.
    (void)m_checker.release();
    (void)m_server.release();
}

OneWindow::~OneWindow()
{
    if (m_checker && !m_checker->IsAnotherRunning() && !LockNamesThisStart())
        LetGoOfWhatIsAnothers();
}
