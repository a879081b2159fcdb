#pragma once

// A few threads that work on the bands of one picture at once, for conversions that keep a
// thread busy longer than an encoder's frame: each call hands out every band and returns when
// all are done.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

class BandWorkers {
public:
    // `bands` at once: the calling thread works on the first, one thread of its own each on the
    // others.
    explicit BandWorkers(int bands);
    ~BandWorkers();
    BandWorkers(const BandWorkers&) = delete;
    BandWorkers& operator=(const BandWorkers&) = delete;

    int bands() const { return bands_; }
    // job(band) for every band from 0 to bands() - 1.
    void run(const std::function<void(int band)>& job);

    // A band count for this machine: up to four, leaving cores to the encoder.
    static int forMachine();

private:
    void work(int band);

    const int bands_;
    std::mutex mutex_;
    std::condition_variable changed_;
    const std::function<void(int)>* job_ = nullptr;
    unsigned round_ = 0;  // a new job for every worker when it changes
    int busy_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};
