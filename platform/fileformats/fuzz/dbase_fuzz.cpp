// libFuzzer target for dBASE and FoxPro tables with memos: the input is split
// into the .DBF and the memo file beside it, a .DBT or a .FPT. Any bytes read
// without a sanitizer report; a table read has as many values in each record
// as it has fields; the memo reader takes any block of any layout.

#include "platform/fileformats/TableFiles.h"
#include "testing/FuzzFiles.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const auto layout = static_cast<TableFiles::MemoLayout>(input.ConsumeIntegralInRange(0, 2));
    const qint64 block = input.ConsumeIntegral<qint64>();
    const std::size_t tableSize = input.ConsumeIntegralInRange<std::size_t>(0, input.remaining_bytes());
    const std::string table = input.ConsumeBytesAsString(tableSize);
    const std::string memos = input.ConsumeRemainingBytesAsString();
    const QByteArray dbt = QByteArray::fromStdString(memos);

    if (const auto memo = TableFiles::memoAt(dbt, layout, block); memo && memo->size() > dbt.size())
        std::abort();

    const QString path = FuzzFiles::put(QStringLiteral("t.dbf"), QByteArray::fromStdString(table));
    for (const QString& name : {QStringLiteral("t.dbt"), QStringLiteral("t.fpt")}) {
        if (memos.empty())
            FuzzFiles::remove(name);
        else
            FuzzFiles::put(name, dbt);
    }
    if (const auto read = TableFiles::readTable(path)) {
        for (const QVariantList& record : read->records) {
            if (record.size() != read->fields.size()) {
                std::fprintf(stderr, "dbase_fuzz: a record of %lld values in a table of %lld fields\n",
                             qlonglong(record.size()), qlonglong(read->fields.size()));
                std::abort();
            }
        }
    }
    return 0;
}
