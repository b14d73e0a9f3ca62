// Port-specific layout of the main toolbar.
#pragma once

class wxToolBar;
class wxTopLevelWindow;

// GTK makes every tool of a toolbar with labels as wide as the widest one, which
// at the window's initial width pushes the mode tools into the overflow menu:
// let each tool take the width its own picture and label need.
void FitToolsToTheirLabels(wxToolBar* toolBar);

// A tool that only divides the bar (a disabled picture, no label): shown to
// assistive technologies as a separator, not as a button without a name.
void ShowToolAsSeparator(wxToolBar* toolBar, int toolId);

// The width the toolbar needs to show every tool with its label, as the
// theme draws it now.
int ToolBarNeededWidth(wxToolBar* toolBar);

// A window manager that reports its frame's extents makes the port hold back
// the first show until it has them, and meanwhile realizes the window at a
// placeholder width of 2 pixels, which the menu bar and the toolbar are then
// laid out in (GTK complains on every start). Giving the window its own size
// first keeps every layout at a real size.
void AllocateBeforeFirstShow(wxTopLevelWindow* window);
