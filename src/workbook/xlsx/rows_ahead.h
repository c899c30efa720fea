#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "workbook/bounded_queue.h"
#include "workbook/xlsx/sheet.h"

namespace somvara {

// Walks a worksheet parser on a second thread, a few batches of rows ahead of the
// reader, so that parsing the part and turning its cells into texts overlap. The rows
// and the parser's error come out in the order the parser gave them; nothing else may
// read the package while it runs.
class XlsxRowsAhead {
public:
    XlsxRowsAhead(const ZipPackage& package, std::unique_ptr<XlsxSheetRows> parser);
    ~XlsxRowsAhead();
    XlsxRowsAhead(const XlsxRowsAhead&) = delete;
    XlsxRowsAhead& operator=(const XlsxRowsAhead&) = delete;

    // Fills the next row's cells and text and gives its number, INT_MAX once the rows
    // ended. The parser's error is thrown in its turn, again on every later call; with a
    // step back in the part, `steppedBack` is set before it is thrown.
    int Next(std::vector<XlsxCell>& cells, std::string& text, bool& steppedBack);

private:
    struct Row {
        int number = 0;
        std::size_t cellsEnd = 0;
        std::size_t textEnd = 0;
    };
    struct Batch {
        std::vector<Row> rows;
        std::vector<XlsxCell> cells;  // offsets count from the start of their row's text
        std::string text;
        bool ended = false;
        std::exception_ptr failure;  // what ended the parse after these rows
        bool steppedBack = false;
    };

    void Run();
    void ParseBatch(Batch& batch);

    const ZipPackage& package_;
    std::unique_ptr<XlsxSheetRows> parser_;
    BoundedQueue<Batch> batches_;
    std::atomic<bool> stopping_{false};

    Batch current_;
    std::size_t next_ = 0;  // the next row of current_
    std::thread thread_;    // last: started once everything above is in place
};

}  // namespace somvara
