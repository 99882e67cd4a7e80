// The work queue of a run: a fixed number of worker threads taking jobs in
// the order they were submitted, from a queue of bounded length, each with
// its own slice memory kept from one job to the next. What a job does, and
// in which order its results are committed, is its submitter's business.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "convert/kit_image.h"

namespace tamberlo::exporter {

template <class Job>
class WorkQueue {
 public:
  // threads workers call work(job, scratch) for every job; Submit waits
  // while `capacity` jobs are waiting.
  template <class Work>
  WorkQueue(int threads, size_t capacity, Work work) : capacity_(capacity) {
    for (int i = 0; i < threads; ++i) {
      threads_.emplace_back([this, work] {
        kit::KitImage scratch;  // this worker's slice memory
        for (;;) {
          Job job;
          {
            std::unique_lock lock(mutex_);
            not_empty_.wait(lock, [&] { return closing_ || !queue_.empty(); });
            if (queue_.empty()) return;
            job = std::move(queue_.front());
            queue_.pop_front();
          }
          not_full_.notify_one();
          work(job, scratch);
        }
      });
    }
  }
  ~WorkQueue() { Finish(); }
  WorkQueue(const WorkQueue&) = delete;
  WorkQueue& operator=(const WorkQueue&) = delete;

  void Submit(Job job) {
    {
      std::unique_lock lock(mutex_);
      not_full_.wait(lock, [&] { return queue_.size() < capacity_; });
      queue_.push_back(std::move(job));
    }
    not_empty_.notify_one();
  }

  // Lets the workers finish every job submitted, then ends them.
  void Finish() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    not_empty_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

 private:
  size_t capacity_;
  std::mutex mutex_;
  std::condition_variable not_empty_, not_full_;
  std::deque<Job> queue_;
  bool closing_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace tamberlo::exporter
