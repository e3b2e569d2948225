#ifndef ROWNUMBERING_H
#define ROWNUMBERING_H

#include "core/table/fieldpool.h"
#include "core/table/table.h"

#include <QByteArray>
#include <QStringView>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>
#include <vector>

// Rows read but not yet in the table: their fields are numbered together,
// a few thousand at a time, since a lookup in the pool of a large table
// mostly waits for memory, which is then fetched for all of them at once.
class RowBatch
{
public:
    int rows() const { return int(rowEnds.size()); }
    // A few thousand fields, or fewer long ones: a row of a long cell that
    // a workbook repeats is not held many times over.
    bool full() const { return spans.size() >= 4096 || bytes.size() >= (size_t(16) << 20); }

    void addField(const char *data, int size)
    {
        spans.push_back(Span{ bytes.size(), size });
        bytes.insert(bytes.end(), data, data + size);
    }
    // A field as UTF-8. Most are ASCII, and go in without a copy of their own.
    void addField(QStringView text)
    {
        const size_t start = bytes.size();
        bytes.resize(start + size_t(text.size()));
        char *out = bytes.data() + start;
        for (const QChar c : text) {
            if (c.unicode() >= 0x80) {
                bytes.resize(start);
                const QByteArray utf8 = text.toUtf8();
                addField(utf8.constData(), utf8.size());
                return;
            }
            *out++ = char(c.unicode());
        }
        spans.push_back(Span{ start, int(text.size()) });
    }
    void endRow() { rowEnds.push_back(int(spans.size())); }
    // About how many rows the whole table has: room for them, and for at
    // least as many texts, is taken when this batch goes in. The guess
    // comes from the first rows, which may be shorter than the rest (or
    // the table's bytes in another encoding), so room for a few million
    // rows at most is taken ahead; a larger table grows from there.
    void expectRows(int rows) { expectedRows = rows; }

    void flushInto(FieldPool &pool, FieldTable &table, const FieldRow &blankRow)
    {
        if (expectedRows > 0) {
            table.reserve(int(qMin(qint64(expectedRows) + expectedRows / 16, qint64(1) << 22)));
            pool.reserveTexts(expectedRows);
            expectedRows = 0;
        }
        texts.clear();
        for (const Span &span : spans)
            texts.push_back(FieldPool::Text{ bytes.data() + span.start, span.size });
        ids.resize(texts.size());
        pool.intern(texts.data(), int(texts.size()), ids.data());
        int from = 0;
        for (const int end : rowEnds) {
            table.append(end == from ? blankRow : FieldRow(ids.cbegin() + from, ids.cbegin() + end));
            from = end;
        }
        spans.clear();
        bytes.clear();
        rowEnds.clear();
    }

private:
    struct Span
    {
        size_t start;
        int size;
    };
    std::vector<char> bytes;
    std::vector<Span> spans;
    std::vector<int> rowEnds; // where each row's fields end in spans
    std::vector<FieldPool::Text> texts;
    std::vector<int> ids;
    int expectedRows = 0;
};

// Numbers the fields of batches of rows on a thread of its own while the
// next batch is read: on a large table, reading and numbering take about
// as long each. Two batches wait at most.
class Numbering
{
public:
    Numbering(FieldPool &pool, FieldTable &table, const FieldRow &blankRow)
        : pool(pool), table(table), blankRow(blankRow)
    {
        try {
            thread = std::thread(&Numbering::run, this);
        } catch (const std::system_error &) {
            // No thread to be had (near a memory limit): batches are
            // numbered as they are handed over.
        }
    }
    ~Numbering() { stop(); }

    // Hands batch over, and gives back an empty one to fill next.
    void hand(RowBatch &batch)
    {
        if (!thread.joinable()) {
            batch.flushInto(pool, table, blankRow);
            return;
        }
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return waiting.size() < 2; });
        waiting.push_back(std::move(batch));
        batch = RowBatch();
        if (!spare.empty()) {
            batch = std::move(spare.back());
            spare.pop_back();
        }
        changed.notify_all();
    }

    // Waits until every batch handed over is in the table. Throws
    // std::bad_alloc when memory ran out on the way.
    void finish()
    {
        stop();
        if (failed)
            throw std::bad_alloc();
    }

private:
    void stop()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            done = true;
        }
        changed.notify_all();
        if (thread.joinable())
            thread.join();
    }

    void run()
    {
        for (;;) {
            RowBatch batch;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return !waiting.empty() || done; });
                if (waiting.empty())
                    return;
                batch = std::move(waiting.front());
                waiting.pop_front();
            }
            try {
                if (!failed)
                    batch.flushInto(pool, table, blankRow);
            } catch (const std::bad_alloc &) {
                failed = true;
            }
            std::lock_guard<std::mutex> lock(mutex);
            spare.push_back(std::move(batch));
            changed.notify_all();
        }
    }

    FieldPool &pool;
    FieldTable &table;
    const FieldRow &blankRow;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<RowBatch> waiting;
    std::vector<RowBatch> spare;
    bool done = false;
    std::atomic<bool> failed{ false };
    std::thread thread;
};

#endif // ROWNUMBERING_H
