// Help menu: the About dialog and the Instructions box.
#include "ui/window/DigestMain.h"

void DigestMain::BuildAboutDialog()
{
    m_aboutDialog = new wxDialog(this, wxID_ANY, _("About Tallyhash..."), wxDefaultPosition, wxSize(400, 250),
                                 wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxCLIP_CHILDREN, "dialog");

    wxBoxSizer* topSizer = new wxBoxSizer(wxVERTICAL);
    wxBoxSizer* pictureRow = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* textRow = new wxBoxSizer(wxHORIZONTAL);
    wxBoxSizer* buttonRow = new wxBoxSizer(wxHORIZONTAL);

    wxBitmap picture;
    {
        wxLogNull quiet; // a missing picture only leaves the space empty
        picture.LoadFile(wxGetTranslation("images/about.png"), wxBITMAP_TYPE_PNG);
    }
    wxStaticBitmap* staticBitmap = new wxStaticBitmap(m_aboutDialog, wxID_ANY, picture, wxDefaultPosition,
                                                      wxDefaultSize, 0, "staticBitmap");
    wxStaticText* staticText = new wxStaticText(
        m_aboutDialog, wxID_ANY,
        _("       Tallyhash is a free and easy to use hashing utility which produces the user\n"
          "       selected digest (checksum) of any file or text, which can then be used to\n"
          "       confirm the file's authenticity, hash passwords, or many other security\n"
          "       related applications."),
        wxDefaultPosition, wxDefaultSize, 0, "staticText");

    pictureRow->Add(staticBitmap, 0, 0, 0);
    // The text's seven leading blanks are its left margin; the right edge gets
    // the same room, so that the text does not run into the dialog's border.
    textRow->Add(staticText, 0, wxTOP | wxBOTTOM | wxRIGHT, 17);
    buttonRow->Add(m_aboutDialog->CreateButtonSizer(wxOK), 0, wxLEFT, 165);
    // The banner is centred over the text when the dialog is wider than it.
    topSizer->Add(pictureRow, 0, wxALIGN_CENTER_HORIZONTAL, 0);
    topSizer->Add(textRow, 0, 0, 0);
    topSizer->Add(buttonRow, 0, 0, 0);
    m_aboutDialog->SetSizer(topSizer);
    // The text's width depends on the system font: grow the dialog beyond its
    // 400 by 250 pixels when the text needs it, rather than cut the text off.
    topSizer->SetSizeHints(m_aboutDialog);
    wxSize size = m_aboutDialog->GetSize();
    size.IncTo(wxSize(400, 250));
    m_aboutDialog->SetSize(size);
}

void DigestMain::OnAbout(wxCommandEvent&)
{
    m_aboutDialog->Centre(wxBOTH);
    m_aboutDialog->ShowModal();
}

void DigestMain::OnInstructions(wxCommandEvent&)
{
    wxMessageBox(_("Instructions on how to operate Tallyhash can be found within\nthe \"docs\" folder where "
                   "you've installed this software."),
                 _("Instructions..."), wxOK | wxICON_QUESTION, this);
}
