/*
 * Splits a job over persistent threads, with the caller taking band 0. One mutex guards the job
 * pointer, the round number and the count of busy workers, and one condition variable signals both
 * new rounds and finished bands.
 */
#include "band_workers.h"

#include <algorithm>

BandWorkers::BandWorkers(int bands) : bands_(std::max(1, bands)) {
    for (int band = 1; band < bands_; ++band) threads_.emplace_back(&BandWorkers::work, this, band);
}

BandWorkers::~BandWorkers() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    for (std::thread& t : threads_) t.join();
}

int BandWorkers::forMachine() {
    // Half the hardware threads, kept within 1 to 4: 6 gives 3, 16 gives 4, and an unknown count
    // of 0 gives 1.
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u));
}

void BandWorkers::run(const std::function<void(int)>& job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        job_ = &job;
        busy_ = bands_ - 1;
        ++round_;
    }
    changed_.notify_all();
    job(0);
    std::unique_lock<std::mutex> lock(mutex_);
    // The workers hold only a pointer to the caller's job, so run must not return before they
    // finish.
    changed_.wait(lock, [&] { return busy_ == 0; });
    job_ = nullptr;
}

void BandWorkers::work(int band) {
    unsigned done = 0;
    for (;;) {
        const std::function<void(int)>* job = nullptr;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            changed_.wait(lock, [&] { return stopping_ || round_ != done; });
            if (stopping_) return;
            done = round_;
            job = job_;
        }
        (*job)(band);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            --busy_;
        }
        changed_.notify_all();
    }
}
