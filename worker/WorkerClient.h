// What a worker asks of the window that started it. The worker hands every
// call to the main thread and waits for it, so the window needs no lock; the
// texts the user sees live in the window's code, not here.
#pragma once

#include <wx/string.h>

#include <cstdint>

#include "worker/RunMode.h"

class WorkerClient
{
public:
    // The mode the toolbar shows now.
    virtual RunMode CurrentMode() const = 0;
    // The algorithm for the file about to be hashed.
    virtual wxString AlgorithmForNextFile() = 0;
    // Keeps the digest of the file at index (by the file's position in the run).
    virtual void StoreDigest(int index, const wxString& digest) = 0;
    // Hash Only: the digest of the file at path, shown with the offer to copy it.
    virtual void ShowDigest(const wxString& algorithm, const wxString& path, const wxString& digest) = 0;
    // Verify: compares the stored digest at index with the one the user supplied.
    virtual void VerifyDigest(int index, const wxString& algorithm) = 0;
    virtual void ReportMissingFile(const wxString& path) = 0;
    virtual void ReportUnreadableFile(const wxString& path) = 0;
    // The path names something that is not a regular file (a folder, a pipe, a device).
    virtual void ReportNotAFile(const wxString& path) = 0;
    // The file was cut short or grew while it was read: no digest.
    virtual void ReportChangedFile(const wxString& path) = 0;
    // How far the current file (or pass) has come.
    virtual void ShowProgress(std::uint64_t done, std::uint64_t total) = 0;
    // True once the user asked the run to stop. Unlike the rest, the worker
    // calls this from its own thread, between reads.
    virtual bool StopRequested() const = 0;

protected:
    ~WorkerClient() = default;
};
