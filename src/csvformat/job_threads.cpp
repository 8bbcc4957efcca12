/*
 * Worker threads pop jobs from one mutex-guarded queue, run each unlocked and mark it done; wait
 * blocks until that job's flag is set, then rethrows what the job threw.
 */
#include "csvformat/job_threads.h"

#include <algorithm>

namespace tavlo {

int JobThreads::countFor(int requested) {
  // hardware_concurrency may report 0, so at least one thread is used.
  return requested > 0 ? requested
                       : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

JobThreads::JobThreads(int count) {
  for (int i = 0; i < count; ++i) threads_.emplace_back([this] { work(); });
}

JobThreads::~JobThreads() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& thread : threads_) thread.join();
}

void JobThreads::submit(Job& job) {
  {
    const std::lock_guard lock(mutex_);
    // Cleared here so a job that was waited for can be submitted again.
    job.done_ = false;
    job.error_ = nullptr;
    queue_.push_back(&job);
  }
  wake_.notify_one();
}

void JobThreads::wait(Job& job) {
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&job] { return job.done_; });
  if (job.error_) std::rethrow_exception(job.error_);
}

void JobThreads::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    if (stopping_) return;
    Job* job = queue_.front();
    queue_.pop_front();
    // Unlocked while the job runs, so other threads can submit, wait and pop meanwhile.
    lock.unlock();
    std::exception_ptr error;
    try {
      job->run();
    } catch (...) {
      error = std::current_exception();
    }
    lock.lock();
    job->error_ = error;
    job->done_ = true;
    // Every waiter shares this one condition, each for its own job, so all must wake to check.
    finished_.notify_all();
  }
}

}  // namespace tavlo
