// A fixed team of threads that runs one job on every member at once, as often
// as asked: the caller is member 0, the others wait between jobs. Used where a
// loop runs the same short parallel step many times (once per searched frame),
// so that threads are not started for every step.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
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
  // All members wait at it until the last one arrives. A mutex and a
  // condition variable rather than std::barrier, which the C++ library of
  // the Windows build can leave waiting for ever.
  class Barrier {
   public:
    explicit Barrier(std::size_t count) : count_(count) {}
    void arriveAndWait();

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::size_t count_;
    std::size_t waiting_ = 0;
    std::uint64_t generation_ = 0;
  };

  std::size_t members_;
  const std::function<void(std::size_t)>* job_ = nullptr;
  bool stop_ = false;
  Barrier start_, done_;
  std::vector<std::thread> threads_;
};

}  // namespace marevol
