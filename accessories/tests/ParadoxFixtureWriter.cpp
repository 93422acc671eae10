// Writes a small Paradox table through the Paradox library, for the viewer's
// tests: paradox-fixture-writer <file.db>
// Text in Windows-1252. Fields: NAME (alpha 20), COUNT (long), PRICE (number), BORN (date), OK (logical).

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

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s file.db\n", argv[0]);
        return 2;
    }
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
    if (PX_create_file(doc, fields, 5, argv[1], pxfFileTypNonIndexDB) < 0)
        return 1;
    PX_set_parameter(doc, "tablename", "fixture");
    PX_set_value(doc, "codepage", 1252);
    const struct {
        const char* name;
        int count;
        double price;
        long born;
        char ok;
    } rows[] = {{"Anna", 7, 2.5, 730000, 1}, {"B\xE9la", -3, 1000.25, 738000, 0}};
    char record[37];
    for (const auto& row : rows) {
        std::memset(record, 0, sizeof record);
        PX_put_data_alpha(doc, record, 20, const_cast<char*>(row.name));
        PX_put_data_long(doc, record + 20, 4, row.count);
        PX_put_data_double(doc, record + 24, 8, row.price);
        PX_put_data_long(doc, record + 32, 4, static_cast<int>(row.born));
        PX_put_data_byte(doc, record + 36, 1, row.ok);
        if (PX_put_record(doc, record) < 0)
            return 1;
    }
    PX_close(doc);
    PX_delete(doc);
    return 0;
}
