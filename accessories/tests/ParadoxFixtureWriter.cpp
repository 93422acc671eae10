// Writes a small Paradox table through the Paradox library, for the viewer's
// tests: paradox-fixture-writer <file.db> <file.mb>
// Text in Windows-1252. Fields: NAME (alpha 20), COUNT (long), PRICE (number), BORN (date), OK (logical),
// NOTES (memo of 20 bytes: a memo of up to 10 bytes is kept in the record, a longer one in the .MB file).

extern "C" {
#include <paradox.h>
}

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char* copy(pxdoc_t* doc, const char* text)
{
    char* out = static_cast<char*>(doc->malloc(doc, std::strlen(text) + 1, "fixture"));
    std::strcpy(out, text);
    return out;
}

// Lines numbered 1 to 40, over 1 KB in all.
std::string longMemo()
{
    std::string text;
    for (int line = 1; line <= 40; ++line)
        text += "line " + std::to_string(line) + " of the long memo, caf\xE9\r\n";
    return text;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s file.db file.mb\n", argv[0]);
        return 2;
    }
    pxdoc_t* doc = PX_new();
    auto* fields = static_cast<pxfield_t*>(doc->malloc(doc, 6 * sizeof(pxfield_t), "fixture"));
    const struct {
        const char* name;
        char type;
        int len;
    } columns[] = {{"NAME", pxfAlpha, 20}, {"COUNT", pxfLong, 4}, {"PRICE", pxfNumber, 8},
                   {"BORN", pxfDate, 4},   {"OK", pxfLogical, 1}, {"NOTES", pxfMemoBLOb, 20}};
    for (int i = 0; i < 6; ++i) {
        fields[i].px_fname = copy(doc, columns[i].name);
        fields[i].px_ftype = columns[i].type;
        fields[i].px_flen = columns[i].len;
        fields[i].px_fdc = 0;
    }
    if (PX_create_file(doc, fields, 6, argv[1], pxfFileTypNonIndexDB) < 0)
        return 1;
    if (PX_set_blob_file(doc, argv[2]) < 0)
        return 1;
    PX_set_parameter(doc, "tablename", "fixture");
    PX_set_value(doc, "codepage", 1252);
    const struct {
        const char* name;
        int count;
        double price;
        long born;
        char ok;
        std::string notes;
    } rows[] = {{"Anna", 7, 2.5, 730000, 1, "caf\xE9 memo"}, {"B\xE9la", -3, 1000.25, 738000, 0, longMemo()}};
    char record[57];
    for (const auto& row : rows) {
        std::memset(record, 0, sizeof record);
        PX_put_data_alpha(doc, record, 20, const_cast<char*>(row.name));
        PX_put_data_long(doc, record + 20, 4, row.count);
        PX_put_data_double(doc, record + 24, 8, row.price);
        PX_put_data_long(doc, record + 32, 4, static_cast<int>(row.born));
        PX_put_data_byte(doc, record + 36, 1, row.ok);
        PX_put_data_blob(doc, record + 37, 20, const_cast<char*>(row.notes.data()), static_cast<int>(row.notes.size()));
        if (PX_put_record(doc, record) < 0)
            return 1;
    }
    PX_close(doc);
    PX_delete(doc);
    return 0;
}
