/*
 * Runs one job at a time on a fixed set of threads, with the caller as member 0. run returns only
 * after everyone has met at done_, so the job outlives its use; the destructor releases the
 * threads through start_ with stop_ set.
 */
#include "tools/search/worker_team.hpp"

#include <algorithm>

namespace marevol {

WorkerTeam::WorkerTeam(std::size_t members)
    : members_(std::max<std::size_t>(members, 1)), start_(members_), done_(members_) {
  for (std::size_t m = 1; m < members_; ++m)
    threads_.emplace_back([this, m] {
      for (;;) {
        start_.arriveAndWait();
        if (stop_) return;
        (*job_)(m);
        done_.arriveAndWait();
      }
    });
}

WorkerTeam::~WorkerTeam() {
  if (threads_.empty()) return;
  stop_ = true;
  start_.arriveAndWait();
  for (std::thread& t : threads_) t.join();
}

void WorkerTeam::run(const std::function<void(std::size_t)>& job) {
  if (threads_.empty()) {
    job(0);
    return;
  }
  job_ = &job;
  start_.arriveAndWait();
  job(0);
  done_.arriveAndWait();
}

void WorkerTeam::Barrier::arriveAndWait() {
  std::unique_lock<std::mutex> lock(mutex_);
  const std::uint64_t generation = generation_;
  if (++waiting_ == count_) {
    waiting_ = 0;
    ++generation_;
    changed_.notify_all();
    return;
  }
  // Waits on the generation, since waiting_ is already back at 0 when the sleepers wake.
  changed_.wait(lock, [&] { return generation_ != generation; });
}

}  // namespace marevol
