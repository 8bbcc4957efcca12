// Threads that run the jobs given to them, oldest first, while the giving thread waits for the
// results in the order it needs them: the reader decodes batches of lines this way, the writer
// encodes runs of rows.
#pragma once

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace tavlo {

class Job {
 public:
  virtual ~Job() = default;
  virtual void run() = 0;

 private:
  friend class JobThreads;
  bool done_ = false;  // guarded by the threads' mutex
  std::exception_ptr error_;
};

class JobThreads {
 public:
  // The threads to use when asked for `requested`: one per processor when it is 0 or less.
  static int countFor(int requested);

  // Requires: count >= 1.
  explicit JobThreads(int count);
  // Jobs still queued are dropped; those running are finished first.
  ~JobThreads();
  JobThreads(const JobThreads&) = delete;
  JobThreads& operator=(const JobThreads&) = delete;

  // The job must live until it has been waited for or the threads are gone; it may be given
  // again once waited for.
  void submit(Job& job);
  // Returns once the job has run; throws what it threw.
  void wait(Job& job);

 private:
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable finished_;
  std::deque<Job*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tavlo
