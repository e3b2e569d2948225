#ifndef FIELDPOOL_H
#define FIELDPOOL_H

#include <QByteArray>
#include <QString>

#include <vector>

// The distinct field texts of a table, as UTF-8, each under a number. A
// table holds the numbers: its rows are small, equal fields are equal
// numbers, and a rule finds its key without reading text. The texts lie
// end to end in one block, and the numbers are found through one
// open-addressed array: a large table looks up millions of fields, and
// each lookup then costs about one cache miss.
//
//     FieldPool pool;
//     const int id = pool.intern("ann", 3);   // the same id for every "ann"
//     pool.string(id)                         // "ann"
class FieldPool
{
public:
    // The number of the text of size bytes at data, which is added now if
    // it is new. Throws std::bad_alloc when the pool is full.
    int intern(const char *data, int size);
    int intern(const QByteArray &text) { return intern(text.constData(), text.size()); }

    // The numbers of many texts at once: ids[i] for texts[i]. Faster than
    // one by one on a large table, where most lookups wait for memory: the
    // memory is fetched for all of them together.
    struct Text
    {
        const char *data;
        int size;
    };
    void intern(const Text *texts, int count, int *ids);

    // The number of a text the pool holds, or -1.
    int find(const char *data, int size) const;
    // Starts to fetch the memory that a lookup of the text reads: an
    // intern() of it a little later waits less on a large pool.
    void prefetch(const char *data, int size) const;

    const char *data(int id) const { return block.data() + starts[id]; }
    int size(int id) const { return int(starts[id + 1] - starts[id]); }
    QString string(int id) const { return QString::fromUtf8(data(id), size(id)); }
    QByteArray bytes(int id) const { return QByteArray(data(id), size(id)); }
    // How many texts the pool holds; their numbers are 0 up to it.
    int count() const { return int(starts.size()) - 1; }

    void clear();
    // Room for texts of about this many bytes in all. Room not taken costs
    // address space only, where growing past it would copy every text.
    void reserve(qint64 bytes);
    // Room for about count texts (a few million at most): their numbers
    // are found without the pool growing, and a pool for a few stays small.
    void reserveTexts(int count);

private:
    struct Cell
    {
        uint hash = 0;
        int id = -1; // -1 while the cell is free
    };
    int home(uint hash) const { return int((hash * 2654435769u) >> shift); }
    int intern(const char *data, int size, uint hash);
    int cellOf(const char *data, int size, uint hash) const;
    // Makes room for more texts without growing the cells.
    void makeRoom(int more);
    void grow();
    void rehash(size_t size);

    std::vector<char> block;
    std::vector<quint32> starts{ 0 }; // text n is from starts[n] to starts[n + 1]
    std::vector<Cell> cells;
    int shift = 32; // 32 - log2 of the number of cells
};

#endif // FIELDPOOL_H
