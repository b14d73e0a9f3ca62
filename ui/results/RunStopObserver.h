// The progress observer of a run over many files: its readers stop once the
// user asks the main window to stop.
#pragma once

#include "digest/FileDigest.h"
#include "ui/window/DigestMain.h"

class RunStopObserver : public ProgressObserver
{
public:
    explicit RunStopObserver(const DigestMain& frame) : m_frame(frame) {}
    bool StopRequested() override { return m_frame.StopRequested(); }

private:
    const DigestMain& m_frame;
};
