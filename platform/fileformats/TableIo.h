#pragma once
// What the table readers share below their interface: a file read at offsets
// and the arithmetic on the offsets and lengths a file declares, which is
// checked everywhere, since any of them may be anything.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace TableFiles::Io {

// Bytes read at offsets: a file, or bytes held in memory.
class Source {
public:
    virtual ~Source() = default;
    virtual qint64 size() const = 0;
    // The `length` bytes at `offset`, or nothing unless they all lie inside.
    virtual std::optional<QByteArray> bytesAt(qint64 offset, qint64 length) const = 0;
};

// A regular file, opened once and read with pread(): readers on another
// thread need no shared position. FIFOs, devices and folders are refused
// without blocking on them.
class FileSource final : public Source {
public:
    static std::unique_ptr<FileSource> open(const QString& path);
    ~FileSource() override;
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    qint64 size() const override { return m_size; }
    std::optional<QByteArray> bytesAt(qint64 offset, qint64 length) const override;
    int descriptor() const { return m_fd; }

private:
    FileSource(int fd, qint64 size) : m_fd(fd), m_size(size) {}
    int m_fd;
    qint64 m_size;
};

class BytesSource final : public Source {
public:
    explicit BytesSource(QByteArray bytes) : m_bytes(std::move(bytes)) {}
    qint64 size() const override { return m_bytes.size(); }
    std::optional<QByteArray> bytesAt(qint64 offset, qint64 length) const override;

private:
    QByteArray m_bytes;
};

// Whether `length` bytes at `offset` lie inside `size` bytes, without an
// overflow whatever the three are.
inline bool fits(qint64 offset, qint64 length, qint64 size)
{
    return offset >= 0 && length >= 0 && size >= 0 && offset <= size && length <= size - offset;
}

// start + count * step, or nothing when that overflows or is negative.
inline std::optional<qint64> offsetOf(qint64 start, qint64 count, qint64 step)
{
    qint64 product = 0;
    qint64 sum = 0;
    if (__builtin_mul_overflow(count, step, &product) || __builtin_add_overflow(start, product, &sum) || sum < 0)
        return std::nullopt;
    return sum;
}

inline quint16 le16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16(u[0] | (u[1] << 8));
}

inline quint32 le32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return u[0] | (u[1] << 8) | (u[2] << 16) | (quint32(u[3]) << 24);
}

inline quint64 le64(const char* p)
{
    return le32(p) | (quint64(le32(p + 4)) << 32);
}

inline quint16 be16(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return quint16((u[0] << 8) | u[1]);
}

inline quint32 be32(const char* p)
{
    const auto* u = reinterpret_cast<const unsigned char*>(p);
    return (quint32(u[0]) << 24) | (u[1] << 16) | (u[2] << 8) | u[3];
}

// A file beside `path` with the same name and another extension, in whichever
// of the usual letter cases the folder holds it ("x.dbt", "x.DBT", "x.Dbt");
// empty when there is none.
QString companionFile(const QString& path, const QString& extension);

// The name a missing companion file would have, in the letter case of the
// table's own extension.
QString expectedCompanion(const QString& path, const QString& extension);

}  // namespace TableFiles::Io
