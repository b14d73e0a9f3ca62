// Carries the engine's progress reports from a worker to the window, through
// the same hand-over as every other step, and the window's stop request back.
#pragma once

#include "digest/FileDigest.h"
#include "worker/MainThreadCall.h"
#include "worker/WorkerClient.h"

class WorkerProgress : public ProgressObserver
{
public:
    explicit WorkerProgress(WorkerClient* client) : m_client(client) {}

    // The engine reports at a bounded rate, so waiting for the window here
    // costs a fast run next to nothing.
    void OnProgress(std::uint64_t done, std::uint64_t total) override
    {
        WorkerClient* client = m_client;
        RunOnMainThread([client, done, total] { client->ShowProgress(done, total); });
    }
    bool StopRequested() override { return m_client->StopRequested(); }

private:
    WorkerClient* m_client;
};
