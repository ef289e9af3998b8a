#include "tools/search/worker_team.hpp"

#include <algorithm>

namespace marevol {

WorkerTeam::WorkerTeam(std::size_t members)
    : members_(std::max<std::size_t>(members, 1)),
      start_(static_cast<std::ptrdiff_t>(members_)),
      done_(static_cast<std::ptrdiff_t>(members_)) {
  for (std::size_t m = 1; m < members_; ++m)
    threads_.emplace_back([this, m] {
      for (;;) {
        start_.arrive_and_wait();
        if (stop_) return;
        (*job_)(m);
        done_.arrive_and_wait();
      }
    });
}

WorkerTeam::~WorkerTeam() {
  if (threads_.empty()) return;
  stop_ = true;
  start_.arrive_and_wait();
  for (std::thread& t : threads_) t.join();
}

void WorkerTeam::run(const std::function<void(std::size_t)>& job) {
  if (threads_.empty()) {
    job(0);
    return;
  }
  job_ = &job;
  start_.arrive_and_wait();
  job(0);
  done_.arrive_and_wait();
}

}  // namespace marevol
