// libFuzzer target for dBASE tables with memos: the input is split into the
// .DBF and the .DBT beside it (shapelib reads the table, our own code the
// memos). Any bytes read without a sanitizer report; a table read has as many
// values in each record as it has fields; the memo reader takes any block.

#include "platform/fileformats/TableFiles.h"
#include "testing/FuzzFiles.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzedDataProvider input(data, size);
    const bool dBaseIV = input.ConsumeBool();
    const qint64 block = input.ConsumeIntegral<qint32>();
    const std::size_t tableSize = input.ConsumeIntegralInRange<std::size_t>(0, input.remaining_bytes());
    const std::string table = input.ConsumeBytesAsString(tableSize);
    const std::string memos = input.ConsumeRemainingBytesAsString();
    const QByteArray dbt = QByteArray::fromStdString(memos);

    if (const auto memo = TableFiles::dbtMemo(dbt, block, dBaseIV); memo && memo->size() > dbt.size())
        std::abort();

    const QString path = FuzzFiles::put(QStringLiteral("t.dbf"), QByteArray::fromStdString(table));
    if (memos.empty())
        FuzzFiles::remove(QStringLiteral("t.dbt"));
    else
        FuzzFiles::put(QStringLiteral("t.dbt"), dbt);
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
