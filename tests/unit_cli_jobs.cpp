// Hashing the command line's jobs: results in argument order whatever the
// workers, the cause of a failure found when it failed, and a digest that
// only its length names costing one read when its likeliest algorithm
// matches (the others are read only on a mismatch).
#include "cli/Jobs.h"
#include "digest/AlgorithmNames.h"
#include "digest/SuppliedDigest.h"
#include "tests/support/EngineEnvironment.h"
#include "tests/support/ScratchDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

TALLYHASH_ENGINE_ENVIRONMENT;

namespace
{

std::string Digest(const DigestAlgorithm& row, const std::filesystem::path& file)
{
    const DigestAlgorithm* rows[] = {&row};
    return PeerOrderDigest(row, HashFileRows(rows, file).digests.front()).ToStdString();
}

TEST(Jobs, LikeliestCandidateFirstOthersOnlyOnAMismatch)
{
    ScratchDir dir;
    const auto file = dir.Write("abc", "abc");
    const std::vector<const DigestAlgorithm*> candidates = AlgorithmsOfTextLength(40);
    ASSERT_GE(candidates.size(), 2u);
    struct Case
    {
        const char* what;
        std::string expected;
        std::vector<bool> computed; // per candidate
    } cases[] = {
        {"the first matches: the others are not read", Digest(*candidates[0], file), {true, false}},
        {"the second matches: read again for the others", Digest(*candidates[1], file), {true, true}},
        {"none matches: every one computed", std::string(40, '0'), {true, true}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<bool> computed;
        cli::HashAll({{file.string(), candidates, c.expected}}, 1, false,
                     [&](std::size_t, const cli::HashJob&, const cli::JobResult& result) {
                         ASSERT_EQ(result.digests.status, FileDigestStatus::Done);
                         ASSERT_EQ(result.digests.digests.size(), candidates.size());
                         for (std::size_t r = 0; r < 2; ++r)
                             computed.push_back(!result.digests.digests[r].empty());
                     });
        EXPECT_EQ(computed, c.computed);
    }
}

TEST(Jobs, ArgumentOrderAndTheCauseOfEachFailure)
{
    ScratchDir dir;
    const DigestAlgorithm* sha256 = FindAlgorithm("SHA-256");
    std::vector<cli::HashJob> jobs;
    std::vector<std::string> want;
    for (int i = 0; i < 40; ++i)
    {
        // Large and small files mixed, so that later ones finish first.
        const std::string content(i % 7 == 0 ? 3 << 20 : i, char('a' + i % 26));
        const auto file = dir.Write(std::to_string(i) + ".txt", content);
        jobs.push_back({file.string(), {sha256}, {}});
        want.push_back(Digest(*sha256, file));
    }
    jobs.push_back({(dir.Path() / "missing").string(), {sha256}, {}});
    want.push_back("No such file or directory");
    jobs.push_back({dir.Path().string(), {sha256}, {}});
    want.push_back("Is a directory");

    for (unsigned workers : {1u, 4u, 64u})
    {
        SCOPED_TRACE(workers);
        std::vector<std::string> got;
        cli::HashAll(jobs, workers, false, [&](std::size_t i, const cli::HashJob& job, const cli::JobResult& result) {
            EXPECT_EQ(i, got.size());
            EXPECT_EQ(&job, &jobs[i]);
            got.push_back(result.digests.status == FileDigestStatus::Done
                              ? PeerOrderDigest(*sha256, result.digests.digests.front()).ToStdString()
                              : result.problem);
        });
        EXPECT_EQ(got, want);
    }
}

// A list read as it goes (-c of a pipe, of a million lines): each result is
// delivered while the list waits for its next line, in list order, and only a
// bounded part of the list is read ahead of the delivery, however long it is.
TEST(Jobs, AListReadAsItGoesIsDeliveredAsItComesAndHeldInABoundedWindow)
{
    ScratchDir dir;
    const DigestAlgorithm* sha256 = FindAlgorithm("SHA-256");
    const auto file = dir.Write("a.txt", "abc");
    const std::string digest = Digest(*sha256, file);
    const std::string missing = (dir.Path() / "missing").string();
    constexpr std::size_t kJobs = 20000;

    for (unsigned workers : {1u, 2u, 8u})
    {
        SCOPED_TRACE(workers);
        std::mutex mutex;
        std::condition_variable delivered;
        std::size_t taken = 0, done = 0, mostAhead = 0;
        bool waitedInVain = false;
        const cli::JobSource next = [&](cli::HashJob& job) {
            std::unique_lock<std::mutex> lock(mutex);
            // The second line comes only once the first result is out, as
            // from a script that waits for it.
            if (taken == 1 && !delivered.wait_for(lock, std::chrono::seconds(20), [&] { return done >= 1; }))
                waitedInVain = true;
            if (taken == kJobs)
                return false;
            job = {taken % 3 == 2 ? missing : file.string(), {sha256}, {}};
            mostAhead = std::max(mostAhead, ++taken - done);
            return true;
        };
        cli::HashEach(next, workers, false, {},
                      [&](std::size_t i, const cli::HashJob& job, const cli::JobResult& result) {
                          std::lock_guard<std::mutex> lock(mutex);
                          ASSERT_EQ(i, done);
                          if (i % 3 == 2)
                          {
                              EXPECT_EQ(job.name, missing);
                              EXPECT_EQ(result.problem, "No such file or directory");
                          }
                          else
                          {
                              ASSERT_EQ(result.digests.status, FileDigestStatus::Done);
                              EXPECT_EQ(PeerOrderDigest(*sha256, result.digests.digests.front()).ToStdString(), digest);
                          }
                          ++done;
                          delivered.notify_all();
                      });
        EXPECT_FALSE(waitedInVain) << "the first result waited for the second line";
        EXPECT_EQ(done, kJobs);
        EXPECT_LT(mostAhead, 1000u) << "the list was read far ahead of the results";
    }
}

} // namespace
