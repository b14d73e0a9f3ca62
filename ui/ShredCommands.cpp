// The shredder: after the user confirms, every chosen file gets the set number
// of overwrite passes, each on its own worker, then a random name and removal.
#include "ui/DigestMain.h"

#include "digest/Platform.h"
#include "worker/HashThread.h"

#include <wx/filename.h>

namespace
{

// Names tried before giving up on a folder where every drawn name is taken; a
// real draw meets a taken name about once in 10^8 per file of that form.
constexpr int kNameDraws = 100;

bool PassesInRange(int passes)
{
    return passes >= 2 && passes <= 15;
}

wxString Confirmation(const wxArrayString& files, int passes)
{
    const bool one = files.size() == 1;
    wxString text = one ? _("Are  you sure you want to proceed with shredding this file:\n\n")
                        : _("Are  you sure you want to proceed with shredding these files:\n\n");
    for (const wxString& path : files)
        text += path + "\n";
    text += _("\nOnce shredded ( with ") + wxString::Format("%i", passes) +
            (one ? _(" Passes ) it will not be recoverable!") : _(" Passes )  they will not be recoverable!"));
    return text;
}

// Gives the overwritten file a name of eight random digits in its folder and
// removes it. Never replaces another file: a taken name means a new draw.
// True only when the file is gone and the folder says so on the disk.
bool RenameAndRemove(DigestMain& frame, wxFileName name)
{
    const wxString oldPath = name.GetFullPath();
    name.ClearExt();
    for (int draw = 0; draw < kNameDraws; ++draw)
    {
        name.SetName(frame.m_drawShredName());
        const wxString newPath = name.GetFullPath();
        switch (platform::RenameNoReplace(oldPath, newPath))
        {
        case platform::RenameResult::Taken:
            continue;
        case platform::RenameResult::Failed:
            return false;
        case platform::RenameResult::Done:
            // The folder sync makes the removal, and with it the loss of the
            // old name, reach the disk.
            return wxRemoveFile(newPath) && platform::SyncFolder(name.GetPath());
        }
    }
    return false;
}

void ShredOne(DigestMain& frame, const wxString& path)
{
    frame.m_shredFailed = false;
    const wxFileName name(path);
    const wxString fullPath = name.GetFullPath();

    if (wxFileName::IsFileWritable(fullPath))
    {
        // m_wipePasses is read before every pass: Set passes stays live during a run.
        for (int pass = 0; pass < frame.m_wipePasses && !frame.CloseRequested(); ++pass)
        {
            frame.RunWorker(path, 0);
        }
    }
    else
    {
        wxMessageBox(_("Don't have 'write' access to Shred \"") + path +
                         _("\". Verify the file is available and you have 'write' permissions."),
                     _("File error..."), wxOK | wxICON_ERROR);
        frame.m_statusText->AppendText(_("\nError - don't have write access to overwrite (Shred) file: \n\"") +
                                       fullPath + "\"\n");
    }

    // A close during the passes stops here: the file keeps its name.
    if (frame.CloseRequested())
        return;

    if (!frame.m_shredFailed && wxFileName::IsFileWritable(fullPath) && RenameAndRemove(frame, name))
        frame.m_statusText->AppendText(_("\nSuccessfully Shredded: \"") + path + "\"\n");
    else
        frame.m_statusText->AppendText(_("\nAn error occurred while attempting to Shred: \n\"") + fullPath + "\"\n");
}

} // namespace

void DigestMain::ShredFiles()
{
    if (m_files.empty())
    {
        wxMessageBox(_("No file(s) were selected"), _("Selection required..."), wxOK | wxICON_EXCLAMATION, this);
        return;
    }

    // Busy from here, the confirmation box included.
    BeginRun();

    if (!PassesInRange(m_wipePasses))
        m_wipePasses = 3;
    const int answer =
        wxMessageBox(Confirmation(m_files, m_wipePasses), _("Proceed?"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION);

    if (answer == wxYES && !CloseRequested())
    {
        AppendProcessingLine();
        // A copy: the list must not change under the loop.
        const wxArrayString files = m_files;
        for (size_t i = 0; i < files.size() && !CloseRequested(); ++i)
            ShredOne(*this, files[i]);
        // Every file leaves the list, shredded or not.
        m_files.Clear();
        m_files.Shrink();
    }

    EndRun();
}
