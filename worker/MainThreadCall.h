// Hands a step from a worker thread to the main thread and waits until it has run.
// The main window and its members are touched on the main thread only, so no
// lock guards them.
#pragma once

#include <functional>
#include <optional>

// Runs step on the main thread (queued through the application) and returns
// after it has run. The main thread must be dispatching events.
void RunOnMainThread(const std::function<void()>& step);

// The same for a step with a result.
template <class Result> Result AskMainThread(const std::function<Result()>& step)
{
    std::optional<Result> result;
    RunOnMainThread([&] { result.emplace(step()); });
    return std::move(*result);
}
