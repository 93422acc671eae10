// libFuzzer target for Paradox tables, read through pxlib after our own checks
// of the file. Any bytes read without a sanitizer report or a crash inside the
// library; a table read has as many values in each record as it has fields.
// The same bytes are a .MB file too, read through a memo field's pointer
// taken from their first ten bytes.

#include "platform/fileformats/TableFiles.h"
#include "testing/FuzzFiles.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = FuzzFiles::bytes(data, size);
    if (const auto blob = TableFiles::paradoxBlobAt(bytes, bytes.left(10)); blob && blob->size() > bytes.size())
        std::abort();
    const QString path = FuzzFiles::put(QStringLiteral("t.db"), bytes);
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
