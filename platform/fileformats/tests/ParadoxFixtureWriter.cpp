// Writes the Paradox test tables through the Paradox library:
//   paradox-fixture-writer <folder>
// people.db         two people; text in Windows-1252. Fields NAME (alpha 20),
//                   COUNT (long), PRICE (number), BORN (date), OK (logical).
// after-deletions.db the rows "row 0" to "row 59" (COUNT 0 to 59), of which the
//                   first 55, its whole first data block, were deleted again:
//                   the library keeps the emptied block in the chain.
// family.db/.mb     the rows of the table family shared with the dBASE
//                   fixtures, with a memo field NOTES: a memo in the record's
//                   leader, one in a shared block of the .MB, one in a block
//                   of its own, a row of empty values, a deleted row.
// bcd.db            AMOUNT, a BCD number of two decimals.
// roman8.db         NAME in HP Roman-8 (code page 1051).
// times.db          AT (time) and STAMP (timestamp).
// blocks.db         975 rows in 2 KB blocks, the last block filled below 1 KB.

extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

char* copy(pxdoc_t* doc, const char* text)
{
    char* out = static_cast<char*>(doc->malloc(doc, std::strlen(text) + 1, "fixture"));
    std::strcpy(out, text);
    return out;
}

struct Column {
    const char* name;
    char type;
    int length;
    int decimals = 0;
};

// A new table of these fields, open for writing; null on failure.
pxdoc_t* createTable(const std::string& path, const std::vector<Column>& columns, int codePage = 1252)
{
    pxdoc_t* doc = PX_new();
    const int count = static_cast<int>(columns.size());
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, count * sizeof(pxfield_t), "fixture"));
    for (int i = 0; i < count; ++i) {
        fields[i].px_fname = copy(doc, columns[i].name);
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = columns[i].length;
        fields[i].px_fdc = columns[i].decimals;
    }
    if (PX_create_file(doc, fields, count, path.c_str(), pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return nullptr;
    }
    PX_set_parameter(doc, "tablename", "fixture");
    PX_set_value(doc, "codepage", codePage);
    return doc;
}

void closeTable(pxdoc_t* doc)
{
    PX_close(doc);
    PX_delete(doc);
}

// Days since 1 January of year 1, which is day 1.
long paradoxDay(int year, int month, int day)
{
    return PX_GregorianToSdn(year, month, day) - 1721425L;
}

const std::vector<Column> peopleColumns = {{"NAME", pxfAlpha, 20},
                                           {"COUNT", pxfLong, 4},
                                           {"PRICE", pxfNumber, 8},
                                           {"BORN", pxfDate, 4},
                                           {"OK", pxfLogical, 1}};

struct Person {
    const char* name;
    int count;
    double price;
    long born;
    char ok;
};

bool putPerson(pxdoc_t* doc, const Person& row)
{
    char record[37];
    std::memset(record, 0, sizeof record);
    PX_put_data_alpha(doc, record, 20, const_cast<char*>(row.name));
    PX_put_data_long(doc, record + 20, 4, row.count);
    PX_put_data_double(doc, record + 24, 8, row.price);
    PX_put_data_long(doc, record + 32, 4, static_cast<int>(row.born));
    PX_put_data_byte(doc, record + 36, 1, row.ok);
    return PX_put_record(doc, record) >= 0;
}

bool writePeople(const std::string& path)
{
    pxdoc_t* doc = createTable(path, peopleColumns);
    if (!doc)
        return false;
    const Person rows[] = {{"Anna", 7, 2.5, 730000, 1}, {"B\xE9la", -3, 1000.25, 738000, 0}};
    for (const Person& row : rows) {
        if (!putPerson(doc, row))
            return false;
    }
    closeTable(doc);
    return true;
}

bool writeAfterDeletions(const std::string& path)
{
    pxdoc_t* doc = createTable(path, peopleColumns);
    if (!doc)
        return false;
    for (int i = 0; i < 60; ++i) {
        char name[20];
        std::snprintf(name, sizeof name, "row %d", i);
        if (!putPerson(doc, {name, i, i / 4.0, 730000 + i, char(i % 2)}))
            return false;
    }
    for (int i = 0; i < 55; ++i) {
        if (PX_delete_record(doc, 0) < 0)
            return false;
    }
    closeTable(doc);
    return true;
}

// The family rows; a null text, or a count, price, day or flag of its
// "empty" value, leaves the field empty.
struct Member {
    const char* name;
    int count;
    double price;
    long born;
    int ok;
    std::string notes;
};
constexpr int NoCount = -999;
constexpr double NoPrice = -999;

bool writeFamily(const std::string& folder)
{
    pxdoc_t* doc = createTable(folder + "/family.db", {{"NAME", pxfAlpha, 20},
                                                       {"COUNT", pxfLong, 4},
                                                       {"PRICE", pxfNumber, 8},
                                                       {"BORN", pxfDate, 4},
                                                       {"OK", pxfLogical, 1},
                                                       {"NOTES", pxfMemoBLOb, 20}});
    if (!doc)
        return false;
    pxblob_t* blob = PX_new_blob(doc);
    if (!blob || PX_create_blob_file(blob, (folder + "/family.mb").c_str()) < 0)
        return false;
    doc->px_blob = blob;
    std::string longMemo;
    for (int line = 1; line <= 150; ++line)
        longMemo += "line " + std::to_string(line) + " of a long memo\r\n";
    const Member rows[] = {
        {"Anna", 7, 2.5, paradoxDay(2001, 2, 3), 1, "memo of Anna\nsecond line"},
        {"Gone", 1, 1.0, paradoxDay(1999, 1, 1), 0, ""},
        {"B\xE9la", -3, 1000.25, 0, 0, "caf\xE9 memo"},
        {nullptr, NoCount, NoPrice, 0, -1, ""},
        {"Long", 12, 0.125, paradoxDay(1970, 1, 1), 1, longMemo},
    };
    for (const Member& row : rows) {
        char record[57];
        std::memset(record, 0, sizeof record);
        PX_put_data_alpha(doc, record, 20, const_cast<char*>(row.name));
        if (row.count != NoCount)
            PX_put_data_long(doc, record + 20, 4, row.count);
        if (row.price != NoPrice)
            PX_put_data_double(doc, record + 24, 8, row.price);
        if (row.born != 0)
            PX_put_data_long(doc, record + 32, 4, static_cast<int>(row.born));
        if (row.ok >= 0)
            PX_put_data_byte(doc, record + 36, 1, char(row.ok));
        if (!row.notes.empty())
            PX_put_data_blob(doc, record + 37, 20, const_cast<char*>(row.notes.data()), int(row.notes.size()));
        if (PX_put_record(doc, record) < 0)
            return false;
    }
    if (PX_delete_record(doc, 1) < 0)
        return false;
    PX_close_blob(blob);
    closeTable(doc);
    return true;
}

bool writeBcd(const std::string& path)
{
    pxdoc_t* doc = createTable(path, {{"AMOUNT", pxfBCD, 17, 2}});
    if (!doc)
        return false;
    for (const char* amount : {"1234.56", "-0.05", static_cast<const char*>(nullptr)}) {
        char record[17];
        std::memset(record, 0, sizeof record);
        if (amount)
            PX_put_data_bcd(doc, record, 2, const_cast<char*>(amount));
        if (PX_put_record(doc, record) < 0)
            return false;
    }
    closeTable(doc);
    return true;
}

bool writeRoman8(const std::string& path)
{
    pxdoc_t* doc = createTable(path, {{"NAME", pxfAlpha, 20}}, 1051);
    if (!doc)
        return false;
    char record[20];
    std::memset(record, 0, sizeof record);
    PX_put_data_alpha(doc, record, 20, const_cast<char*>("caf\xC5 \xB5\xC3"));  // café ç ö
    const bool ok = PX_put_record(doc, record) >= 0;
    closeTable(doc);
    return ok;
}

bool writeTimes(const std::string& path)
{
    pxdoc_t* doc = createTable(path, {{"AT", pxfTime, 4}, {"STAMP", pxfTimestamp, 8}});
    if (!doc)
        return false;
    char record[12];
    std::memset(record, 0, sizeof record);
    const long at = ((13 * 60 + 45) * 60 + 30) * 1000L + 250;
    PX_put_data_long(doc, record, 4, static_cast<int>(at));
    PX_put_data_double(doc, record + 4, 8, double(paradoxDay(2024, 2, 29)) * 86400000.0 + double(at));
    const bool ok = PX_put_record(doc, record) >= 0;
    closeTable(doc);
    return ok;
}

bool writeBlocks(const std::string& path)
{
    pxdoc_t* doc = createTable(path, {{"NAME", pxfAlpha, 20}, {"COUNT", pxfLong, 4}});
    if (!doc)
        return false;
    for (int i = 0; i < 975; ++i) {
        char record[24];
        char name[20];
        std::snprintf(name, sizeof name, "row %d", i);
        PX_put_data_alpha(doc, record, 20, name);
        PX_put_data_long(doc, record + 20, 4, i);
        if (PX_put_record(doc, record) < 0)
            return false;
    }
    closeTable(doc);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s folder\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    const bool ok = writePeople(folder + "/people.db") && writeAfterDeletions(folder + "/after-deletions.db") &&
                    writeFamily(folder) && writeBcd(folder + "/bcd.db") && writeRoman8(folder + "/roman8.db") &&
                    writeTimes(folder + "/times.db") && writeBlocks(folder + "/blocks.db");
    return ok ? 0 : 1;
}
