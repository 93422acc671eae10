// libFuzzer target for Paradox tables and their memos, read through pxlib after
// our own checks of the files. The input is the table (t.db) for as many bytes
// as its header counts (header and data blocks) and the memo file beside it
// (t.mb) after that; an input no longer than its table has no memo file. Any
// bytes read without a sanitizer report or a crash inside the library; a table
// read has as many values in each record as it has fields.

#include "platform/TableFiles.h"
#include "platform/fuzz/FuzzFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The length of the table at the start of the input, as its header gives it.
std::size_t tableLength(const std::uint8_t* data, std::size_t size)
{
    if (size < 0x10)
        return size;
    const std::size_t headerSize = data[0x02] | (data[0x03] << 8);
    const std::size_t blockSize = std::size_t(data[0x05]) * 1024;
    const std::size_t blocks = data[0x0C] | (data[0x0D] << 8);
    const std::size_t length = headerSize + blocks * blockSize;
    return length < size ? length : size;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::size_t table = tableLength(data, size);
    const QString path = FuzzFiles::put(QStringLiteral("t.db"), FuzzFiles::bytes(data, table));
    if (table < size)
        FuzzFiles::put(QStringLiteral("t.mb"), FuzzFiles::bytes(data + table, size - table));
    else
        FuzzFiles::remove(QStringLiteral("t.mb"));
    if (const auto read = TableFiles::readTable(path)) {
        for (const QVariantList& record : read->records) {
            if (record.size() != read->fields.size()) {
                std::fprintf(stderr, "paradox_fuzz: a record of %lld values in a table of %lld fields\n",
                             qlonglong(record.size()), qlonglong(read->fields.size()));
                std::abort();
            }
        }
    }
    return 0;
}
