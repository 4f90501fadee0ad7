#pragma once
/// @file
/// TStream: the classic stream, as a Qt device so that pictures and other
/// readers take it directly. A subclass says how to read at a position and how
/// big it is; Read, Write, Seek and the device calls share one position.

#include <QIODevice>
#include <algorithm>
#include <cstdint>

enum TSeekOrigin { soFromBeginning, soFromCurrent, soFromEnd };

class TStream : public QIODevice {
public:
    TStream() = default;

    /// Bytes read into `buffer`; 0 at or past the end.
    int64_t Read(void* buffer, int64_t count) {
        const qint64 n = read(static_cast<char*>(buffer), count);
        return std::max<qint64>(n, 0);
    }
    int64_t Write(const void* buffer, int64_t count) {
        const qint64 n = write(static_cast<const char*>(buffer), count);
        return std::max<qint64>(n, 0);
    }
    /// The new position; seeking past the end is allowed (reads there give 0).
    int64_t Seek(int64_t offset, TSeekOrigin origin) {
        const int64_t base = origin == soFromBeginning ? 0
                             : origin == soFromCurrent ? pos()
                                                       : GetSize();
        seek(std::max<int64_t>(base + offset, 0));
        return pos();
    }
    int64_t Position() const { return pos(); }
    int64_t Size() const { return GetSize(); }

    bool isSequential() const override { return false; }
    qint64 size() const override { return GetSize(); }

protected:
    /// Opens the device for reading, unbuffered so that the position is the
    /// stream's own.
    void OpenForReading() { open(QIODevice::ReadOnly | QIODevice::Unbuffered); }
    virtual int64_t ReadAt(int64_t position, char* buffer, int64_t count) = 0;
    virtual int64_t WriteAt(int64_t, const char*, int64_t) { return 0; }
    virtual int64_t GetSize() const = 0;

    qint64 readData(char* data, qint64 maxSize) override { return ReadAt(pos(), data, maxSize); }
    qint64 writeData(const char* data, qint64 maxSize) override {
        return WriteAt(pos(), data, maxSize);
    }
};
