/*
 * Plans one job per picture and runs the jobs on a pool of threads while the calling thread
 * prints. Workers draw job numbers from a shared counter and store each outcome in the slot of
 * that number; the caller waits for the slots in order, so the output order doesn't depend on
 * which picture finishes first. One mutex guards the slots, and a condition variable tells the
 * caller that one was filled. JobsOf must run first, and its usageError be looked at, before
 * RunJobs gets the list.
 */
#include "cli/Jobs.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include "cli/PictureFiles.h"
#include "cli/Progress.h"
#include "cli/Report.h"
#include "cli/StandardOutput.h"

namespace daljice {
namespace {

namespace fs = std::filesystem;

// Folder and extension are dropped, so a/plan.bmp and b/plan.png both give "plan"; JobsOf looks
// for such clashes.
std::string StemOf(const std::string& name) { return fs::path(name).stem().string(); }

// Prints one picture's outcome; false when it failed or its output could not be written.
bool Print(const Outcome& outcome, const Job& job, std::ostream& lists, ProgressBar& progress) {
  bool written = true;
  progress.Print([&] {
    if (&lists == &std::cout) {
      written = WriteStandardOutput(outcome.out);
    } else {
      lists << outcome.out << std::flush;
    }
    std::cerr << outcome.err << std::flush;
  });
  if (!outcome.standardOutput.empty() && written) {
    std::cout.write(outcome.standardOutput.data(), static_cast<std::streamsize>(outcome.standardOutput.size()))
        << std::flush;
    if (!std::cout) {
      std::cerr << "razpoznaj: " << WhoOf(job.picture) << "Stream write error (standard output)\n";
      NoteStandardOutputReported();
      return false;
    }
  }
  return written && !outcome.failed;
}

}  // namespace

std::vector<Job> JobsOf(const Options& options, std::string& usageError) {
  std::vector<Job> jobs;
  if (options.pictures.empty()) {
    jobs.push_back({std::nullopt, options.saveFolder, options.outputs});
    return jobs;
  }
  const bool batch = options.pictures.size() > 1;
  const bool anyOutput = !options.saveFolder.empty() ||
                         std::any_of(options.outputs.begin(), options.outputs.end(), [](auto& f) { return !f.empty(); });
  std::map<std::string, std::string> stems;
  for (const std::string& picture : options.pictures) {
    Job job{picture, options.saveFolder, options.outputs};
    if (batch) {
      const std::string stem = StemOf(picture);
      const auto [it, fresh] = stems.emplace(stem, picture);
      // Equal names matter only when something is written to files. The loop goes on after a
      // clash, so the full list still comes back and the last clash is the one reported.
      if (!fresh && anyOutput) {
        usageError = "pictures " + it->second + " and " + picture + " would write to the same place (" + stem + ")";
      }
      const auto under = [&](const std::string& folder, const std::string& name) {
        // An empty folder means the output was not asked for, and must stay empty rather than
        // become a bare file name.
        return folder.empty() ? std::string() : (fs::path(folder) / name).string();
      };
      job.saveFolder = under(options.saveFolder, stem);
      job.pictureFolders = true;
      for (std::size_t row = 0; row < kOutputs.size(); ++row) {
        job.outputs[row] = under(options.outputs[row], stem + "." + std::string(kOutputs[row].extension));
      }
    }
    jobs.push_back(job);
  }
  return jobs;
}

int RunJobs(const Options& options, const std::vector<Job>& jobs) {
  const bool batch = jobs.size() > 1;
  // hardware_concurrency may return 0 when the count is unknown, which would leave no workers.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  const std::size_t workers =
      std::min<std::size_t>(jobs.size(), options.jobs > 0 ? static_cast<std::size_t>(options.jobs) : cores);
  std::vector<std::optional<Outcome>> outcomes(jobs.size());
  std::mutex lock;
  std::condition_variable ready;
  std::atomic<std::size_t> next{0};
  ProgressBar progress(jobs.size(), batch && ::isatty(STDERR_FILENO));

  auto work = [&] {
    std::unique_ptr<WorkingTables> tables;
    // A worker that gets no tables still takes jobs and fails them. If it just ended, slots could
    // stay empty and the printing loop would wait for ever.
    const std::optional<Failure> noTables = FailureOf([&] { tables = std::make_unique<WorkingTables>(); });
    for (std::size_t i; (i = next++) < jobs.size();) {
      Outcome outcome;
      if (noTables) {
        outcome.err = FailureLine(jobs[i].picture, *noTables);
        outcome.failed = true;
      } else {
        outcome = Recognise(options, jobs[i], batch, *tables);
      }
      progress.Step();
      std::lock_guard<std::mutex> guard(lock);
      outcomes[i] = std::move(outcome);
      ready.notify_all();
    }
  };
  std::vector<std::thread> threads;
  try {
    for (std::size_t t = 0; t < workers; ++t) threads.emplace_back(work);
  } catch (const std::system_error&) {
    // No more threads to be had (a limit on processes or on memory): fewer workers do the same.
  }
  // Without a single thread the caller does all the work here, before it prints; otherwise nothing
  // would fill the slots.
  if (threads.empty()) work();

  // The lists are the program's output unless an output is: then they go to stderr.
  std::ostream& lists = options.AnyToStandardOutput() ? std::cerr : std::cout;
  bool anyFailed = false;
  for (std::size_t i = 0; i < jobs.size(); ++i) {
    std::unique_lock<std::mutex> guard(lock);
    ready.wait(guard, [&] { return outcomes[i].has_value(); });
    const Outcome outcome = std::move(*outcomes[i]);
    // Released before printing, so slow output doesn't hold up workers that want to store their
    // outcomes.
    guard.unlock();
    // Print stands first because || would skip it once anyFailed is true.
    anyFailed = !Print(outcome, jobs[i], lists, progress) || anyFailed;
  }
  for (std::thread& thread : threads) thread.join();
  progress.Finish();
  return anyFailed ? kExitFailed : 0;
}

}  // namespace daljice
