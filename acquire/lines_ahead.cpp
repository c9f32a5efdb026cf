/*
 * Reads and splits a text file's lines ahead on a second thread. The producer takes an empty
 * batch, fills it with split lines and queues it as full. Next serves lines from its current batch
 * and returns the drained batch to the empty pool. Three batches circulate between the two queues
 * under one mutex and condition variable, so reading stays at most three batches ahead. A batch
 * that comes out short, or that holds an exception, is the last one.
 */
#include "acquire/lines_ahead.h"

#include "acquire/csv_text.h"

#include <algorithm>
#include <utility>

namespace velmora {
namespace {

// Enough lines that the two threads meet a few dozen times in a large catalogue (each meeting
// may cost a call into the system), and few enough that the first rows come at once.
constexpr std::size_t kLinesPerBatch = 4096;
// The producer waits once all three are full, until Next gives one back.
constexpr std::size_t kBatches = 3;

} // namespace

LinesAhead::LinesAhead(TextFileReader& reader, std::string_view separator)
    : reader_(reader), separator_(separator) {
    for (std::size_t i = 0; i < kBatches; ++i) {
        batches_.push_back(std::make_unique<Batch>());
        empty_.push_back(batches_.back().get());
    }
    // The thread starts last, after the empty pool is filled, because it takes from it at once.
    thread_ = std::jthread([this](std::stop_token stop) { Produce(stop); });
}

LinesAhead::~LinesAhead() {
    thread_.request_stop(); // wakes a second thread that waits for an empty batch
    thread_.join();
}

// Returns null once a stop is requested, even when a batch is free.
LinesAhead::Batch* LinesAhead::TakeEmpty(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [&] { return !empty_.empty(); });
    if (stop.stop_requested())
        return nullptr;
    Batch* batch = empty_.back();
    empty_.pop_back();
    return batch;
}

void LinesAhead::Hand(Batch* batch) {
    {
        std::lock_guard lock(mutex_);
        full_.push_back(batch);
    }
    changed_.notify_all();
}

void LinesAhead::Produce(std::stop_token stop) {
    std::string text; // the line as read, its storage reused
    for (;;) {
        Batch* batch = TakeEmpty(stop);
        if (!batch)
            return;
        // Lines and their field vectors are kept from earlier rounds, so their storage is reused.
        batch->count = 0;
        try {
            while (batch->count < kLinesPerBatch && !reader_.AtEnd()) {
                if (batch->lines.size() == batch->count)
                    batch->lines.emplace_back();
                Line& line = batch->lines[batch->count];
                reader_.ReadLine(text);
                SplitAtSeparator(text, separator_, line.fields);
                line.length = static_cast<std::int32_t>(
                    std::min<std::size_t>(text.size(), INT32_MAX));
                ++batch->count;
            }
            // For a file whose line count is a multiple of 4096, the last batch is an empty one.
            batch->last = batch->count < kLinesPerBatch;
        } catch (...) {
            // The error travels with the batch, so Next rethrows it on the consumer's thread after
            // the lines read before it.
            batch->error = std::current_exception();
            batch->last = true;
        }
        const bool last = batch->last;
        Hand(batch);
        if (last)
            return;
    }
}

bool LinesAhead::Next(SplitLine& line) {
    for (;;) {
        if (current_ && next_ < current_->count) {
            const Line& held = current_->lines[next_++];
            line.length = held.length;
            // Copied, so the batch keeps its own fields for reuse.
            line.fields = held.fields;
            return true;
        }
        if (current_) {
            // The last batch is never given back: the producer has returned after handing it over.
            if (current_->last) {
                if (current_->error)
                    std::rethrow_exception(std::exchange(current_->error, nullptr));
                return false;
            }
            {
                std::lock_guard lock(mutex_);
                empty_.push_back(current_);
            }
            changed_.notify_all();
            current_ = nullptr;
        }
        std::unique_lock lock(mutex_);
        // Blocks until a full batch is handed over; batches arrive in the order they were filled.
        changed_.wait(lock, [&] { return !full_.empty(); });
        current_ = full_.front();
        full_.pop_front();
        next_ = 0;
    }
}

} // namespace velmora
