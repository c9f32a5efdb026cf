// Reads and splits the lines of a file on a second thread, a few thousand lines ahead of the
// thread that uses them.
#pragma once

#include "acquire/text_file_reader.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velmora {

// One line as ReadLine gave it: its length in bytes and its fields as SplitAtSeparator cut them.
struct SplitLine {
    std::int32_t length = 0;
    std::span<const std::string> fields;
};

// Takes over `reader` from its position to its end: each line is read once and split once, in
// order, on the second thread. The reader is not used by anyone else until this object is gone;
// its destruction stops the thread and waits for it, so the reader can then be closed.
class LinesAhead {
public:
    LinesAhead(TextFileReader& reader, std::string_view separator);
    ~LinesAhead();
    LinesAhead(const LinesAhead&) = delete;
    LinesAhead& operator=(const LinesAhead&) = delete;

    // The next line, valid until the next call; false once the file has no more lines. What
    // the second thread threw (memory running out) is thrown here, in its place in the order.
    bool Next(SplitLine& line);

private:
    struct Line {
        std::int32_t length = 0;
        std::vector<std::string> fields; // storage reused from batch to batch
    };
    struct Batch {
        std::vector<Line> lines;
        std::size_t count = 0;
        bool last = false;        // nothing follows this batch
        std::exception_ptr error; // thrown after its lines
    };

    void Produce(std::stop_token stop);
    Batch* TakeEmpty(std::stop_token stop);
    void Hand(Batch* batch);

    TextFileReader& reader_;
    const std::string separator_;
    std::vector<std::unique_ptr<Batch>> batches_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Batch*> full_;   // in file order, for the caller
    std::vector<Batch*> empty_; // for the second thread to fill

    Batch* current_ = nullptr; // the caller's batch
    std::size_t next_ = 0;     // its next line
    std::jthread thread_;      // last: started once everything above exists
};

} // namespace velmora
