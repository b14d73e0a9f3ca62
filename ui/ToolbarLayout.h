// Port-specific layout of the main toolbar.
#pragma once

class wxToolBar;

// GTK makes every tool of a toolbar with labels as wide as the widest one, which
// at the window's initial width pushes the mode tools into the overflow menu:
// let each tool take the width its own picture and label need.
void FitToolsToTheirLabels(wxToolBar* toolBar);

// The width the toolbar needs to show every tool with its label, as the
// theme draws it now.
int ToolBarNeededWidth(wxToolBar* toolBar);
