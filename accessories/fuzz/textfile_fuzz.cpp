// libFuzzer target for the file viewer's text page, through its loader from a
// path, with the bound of what it shows (picked by the first byte, up to
// 16 KB, so that it is met often). Any bytes load; the text holds no CR (CR LF
// and CR are line ends, and become LF); a whole file reads as its bytes
// decode, a part as the bytes it says it holds decode, within the bound;
// bytes that are plain ASCII come back as they were, line ends aside.

#include "accessories/TextFileLoader.h"
#include "testing/FuzzFiles.h"

#include <QFile>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "textfile_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    const qint64 bound = 1 + qint64(data[0]) * 64;
    const QByteArray bytes = FuzzFiles::bytes(data + 1, size - 1);
    const QString path = FuzzFiles::put(QStringLiteral("t.txt"), bytes);
    const std::optional<TextFileContents> contents = loadTextFile(QFile::encodeName(path), bound);
    if (!contents)
        fail("a regular file was not loaded");
    const QString& text = contents->text;
    if (text.contains(u'\r'))
        fail("a CR in the text");
    if (contents->fileSize != bytes.size())
        fail("the file's size misread");
    if (contents->bytesShown > contents->fileSize || (contents->isPart() && contents->bytesShown > bound))
        fail("more shown than the file or the bound holds");
    if (!contents->isPart() && bytes.size() > bound)
        fail("a file over the bound read whole");
    if (text != decodeTextFileBytes(bytes.left(contents->bytesShown)))
        fail("the text is not what the bytes shown decode to");
    bool ascii = true;
    for (const char c : bytes)
        ascii = ascii && uchar(c) < 0x80;
    if (ascii) {
        QByteArray lf = bytes.left(contents->bytesShown);
        lf.replace("\r\n", "\n").replace('\r', '\n');
        if (text.toLatin1() != lf)
            fail("ASCII text changed");
    }
    return 0;
}
