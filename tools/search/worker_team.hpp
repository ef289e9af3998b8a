// A fixed team of threads that runs one job on every member at once, as often
// as asked: the caller is member 0, the others wait between jobs. Used where a
// loop runs the same short parallel step many times (once per searched frame),
// so that threads are not started for every step.
#pragma once

#include <barrier>
#include <cstddef>
#include <functional>
#include <thread>
#include <vector>

namespace marevol {

class WorkerTeam {
 public:
  explicit WorkerTeam(std::size_t members);
  ~WorkerTeam();
  WorkerTeam(const WorkerTeam&) = delete;
  WorkerTeam& operator=(const WorkerTeam&) = delete;

  std::size_t size() const { return members_; }
  // Runs job(m) for every member m = 0 .. size() - 1 and returns when all are done.
  void run(const std::function<void(std::size_t)>& job);

 private:
  std::size_t members_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  bool stop_ = false;
  std::barrier<> start_, done_;
  std::vector<std::thread> threads_;
};

}  // namespace marevol
