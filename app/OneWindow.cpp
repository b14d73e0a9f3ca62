#include "app/OneWindow.h"

#include <wx/app.h>
#include <wx/filefn.h>
#include <wx/ipc.h>
#include <wx/snglinst.h>
#include <wx/utils.h>

#include <thread>

namespace {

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

} // namespace

// One connection per later start: its request, then its question whether
// the request arrived.
class StartConnection : public wxConnection
{
public:
    explicit StartConnection(std::function<void(const StartRequest&)> deliver) : m_deliver(std::move(deliver)) {}

    bool OnExecute(const wxString&, const void* data, size_t size, wxIPCFormat) override
    {
        const std::optional<StartRequest> request =
            DecodeStartRequest(std::string(static_cast<const char*>(data), size));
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
    if (wxGetEnv("XDG_RUNTIME_DIR", &folder) && !folder.empty() && wxDirExists(folder))
        return folder;
    return wxGetHomeDir();
}

OneWindow::OneWindow(const wxString& folder) : m_name(InstanceName()), m_folder(folder) {}

OneWindow::~OneWindow() = default;

bool OneWindow::HandOver(const StartRequest& request)
{
    m_checker = std::make_unique<wxSingleInstanceChecker>();
    if (!m_checker->Create(m_name + ".lock", m_folder) || !m_checker->IsAnotherRunning())
        return false;

    // The first start may not be serving yet: it takes the lock before it
    // opens the channel. Ask again for a few seconds before giving up.
    const std::string bytes = EncodeStartRequest(request);
    wxClient client;
    for (int attempt = 0; attempt < 30; ++attempt)
    {
        {
            wxLogNull quiet; // a refused connection is expected here
            std::unique_ptr<wxConnectionBase> connection(
                client.MakeConnection("localhost", ServiceName(m_folder, m_name), kTopic));
            if (connection)
            {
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
    }
    return false;
}

bool OneWindow::Serve(std::function<void(const StartRequest&)> deliver)
{
    if (!m_checker)
    {
        m_checker = std::make_unique<wxSingleInstanceChecker>();
        if (!m_checker->Create(m_name + ".lock", m_folder))
            return false;
    }
    if (m_checker->IsAnotherRunning())
        return false;
    m_server = std::make_unique<StartServer>(std::move(deliver));
    if (!m_server->Create(ServiceName(m_folder, m_name)))
    {
        m_server.reset();
        return false;
    }
    return true;
}
