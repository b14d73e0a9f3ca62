// Stands in for a file manager in the drag-and-drop test: a small window at the
// given position that, when the mouse is pressed on it, drags the files named
// on the command line as a text/uri-list, the way file managers offer files.
// The paths are taken as raw bytes, so names that are not UTF-8 travel as they
// would from a file manager. Prints the drag's result and exits.
//
//   dnd_source X Y PATH...
#include <wx/wx.h>
#include <wx/dataobj.h>
#include <wx/dnd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{

// file:// URI with every byte outside the unreserved set percent-encoded.
std::string FileUri(const std::string& path)
{
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path)
    {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || std::strchr("/-._~", c))
            uri += static_cast<char>(c);
        else
        {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

class SourceFrame : public wxFrame
{
public:
    SourceFrame(const wxPoint& at, std::string uris)
        : wxFrame(nullptr, wxID_ANY, "tallyhash drop source", at, wxSize(160, 160), wxBORDER_NONE),
          m_uris(std::move(uris))
    {
        m_panel = new wxPanel(this);
        m_panel->SetBackgroundColour(*wxBLUE);
        m_panel->Bind(wxEVT_LEFT_DOWN, &SourceFrame::OnMouseDown, this);
        // Never outlive a test that gave up.
        m_deadline.Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
            std::printf("result timeout\n");
            std::fflush(stdout);
            Close(true);
        });
        m_deadline.StartOnce(60000);
    }

private:
    void OnMouseDown(wxMouseEvent&)
    {
        if (m_dragging)
            return;
        m_dragging = true;
        wxCustomDataObject data{wxDataFormat(wxDF_FILENAME)};
        data.SetData(m_uris.size(), m_uris.data());
        wxDropSource source(data, m_panel);
        const wxDragResult result = source.DoDragDrop(wxDrag_CopyOnly);
        std::printf("result %d\n", static_cast<int>(result));
        std::fflush(stdout);
        CallAfter([this] { Close(true); });
    }

    std::string m_uris;
    wxPanel* m_panel;
    wxTimer m_deadline;
    bool m_dragging = false;
};

// Built from the raw arguments before the toolkit sees them: it drops any
// argument it cannot decode, which is exactly the kind of name under test.
std::string g_uris;
wxPoint g_at;

class SourceApp : public wxApp
{
public:
    bool OnInit() override
    {
        SourceFrame* frame = new SourceFrame(g_at, g_uris);
        frame->Show();
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP_NO_MAIN(SourceApp);

int main(int argc, char** argv)
{
    if (argc < 4)
    {
        std::fprintf(stderr, "usage: dnd_source X Y PATH...\n");
        return 2;
    }
    g_at = wxPoint(std::atoi(argv[1]), std::atoi(argv[2]));
    for (int i = 3; i < argc; ++i)
        g_uris += FileUri(argv[i]) + "\r\n";
    int toolkitArgc = 1;
    return wxEntry(toolkitArgc, argv);
}
