// Writes small Paradox tables through the Paradox library, for the viewer's
// tests: paradox-fixture-writer <file.db> [<after-deletions.db>]
// Text in Windows-1252. Fields: NAME (alpha 20), COUNT (long), PRICE (number), BORN (date), OK (logical).
// The first table holds two people. The second held the rows "row 0" to
// "row 59" (COUNT 0 to 59), of which the first 55, its whole first data block,
// were deleted again: the library keeps the emptied block in the chain.

extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

char* copy(pxdoc_t* doc, const char* text)
{
    char* out = static_cast<char*>(doc->malloc(doc, std::strlen(text) + 1, "fixture"));
    std::strcpy(out, text);
    return out;
}

struct Row {
    const char* name;
    int count;
    double price;
    long born;
    char ok;
};

bool putRow(pxdoc_t* doc, const Row& row)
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

// A new table of the fixture's fields, open for writing; null on failure.
pxdoc_t* createTable(const char* path)
{
    pxdoc_t* doc = PX_new();
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, 5 * sizeof(pxfield_t), "fixture"));
    const struct {
        const char* name;
        char type;
        int len;
    } columns[] = {{"NAME", pxfAlpha, 20},
                   {"COUNT", pxfLong, 4},
                   {"PRICE", pxfNumber, 8},
                   {"BORN", pxfDate, 4},
                   {"OK", pxfLogical, 1}};
    for (int i = 0; i < 5; ++i) {
        fields[i].px_fname = copy(doc, columns[i].name);
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = columns[i].len;
        fields[i].px_fdc = 0;
    }
    if (PX_create_file(doc, fields, 5, path, pxfFileTypNonIndexDB) < 0) {
        PX_delete(doc);
        return nullptr;
    }
    PX_set_parameter(doc, "tablename", "fixture");
    PX_set_value(doc, "codepage", 1252);
    return doc;
}

void closeTable(pxdoc_t* doc)
{
    PX_close(doc);
    PX_delete(doc);
}

bool writePeople(const char* path)
{
    pxdoc_t* doc = createTable(path);
    if (!doc)
        return false;
    const Row rows[] = {{"Anna", 7, 2.5, 730000, 1}, {"B\xE9la", -3, 1000.25, 738000, 0}};
    for (const Row& row : rows) {
        if (!putRow(doc, row))
            return false;
    }
    closeTable(doc);
    return true;
}

bool writeAfterDeletions(const char* path)
{
    pxdoc_t* doc = createTable(path);
    if (!doc)
        return false;
    for (int i = 0; i < 60; ++i) {
        char name[20];
        std::snprintf(name, sizeof name, "row %d", i);
        if (!putRow(doc, {name, i, i / 4.0, 730000 + i, char(i % 2)}))
            return false;
    }
    for (int i = 0; i < 55; ++i) {
        if (PX_delete_record(doc, 0) < 0)
            return false;
    }
    closeTable(doc);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s file.db [after-deletions.db]\n", argv[0]);
        return 2;
    }
    if (!writePeople(argv[1]))
        return 1;
    if (argc == 3 && !writeAfterDeletions(argv[2]))
        return 1;
    return 0;
}
