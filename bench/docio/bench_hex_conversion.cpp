// The hex dump conversion on a 64 MB file, output discarded, against xxd on
// the same file (a whole process that reads the file and writes its dump to
// /dev/null: the conversion in the editor has no process to start and should
// be at least twice as fast). Target: at least 2x xxd's throughput.

#include "shell/hex/HexConversion.h"
#include "testing/BenchSupport.h"
#include "testing/TestFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    constexpr qsizetype kSize = 64 * 1024 * 1024;
    QTemporaryDir dir;
    const QString path = dir.filePath("sample.bin");
    {
        if (!TestSupport::writeFile(path, bench::binaryBytes(kSize))) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
            return 1;
        }
    }

    qint64 produced = 0;
    const double hex = bench::bestOf(3, [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        THexConversion conversion;
        // The loader's buffer; the conversion fills one line of it per call.
        std::vector<char> buffer(64 * 1024);
        produced = 0;
        for (int n; (n = conversion.ConvertRead(f, buffer.data(), int(buffer.size()))) > 0;)
            produced += n;
    });
    const double mb = double(kSize) / (1024 * 1024);
    std::printf("THexConversion: %.0f MB in %.3f s = %.0f MB/s (%lld characters of dump)\n", mb, hex, mb / hex,
                static_cast<long long>(produced));

    const QString xxdPath = QStandardPaths::findExecutable("xxd");
    if (xxdPath.isEmpty()) {
        std::printf("xxd: not installed (make bench installs it), no ratio MISSED\n");
        return 1;
    }
    bool xxdFailed = false;
    const double xxd = bench::bestOf(3, [&] {
        QProcess p;
        p.setStandardOutputFile(QProcess::nullDevice());
        p.start(xxdPath, {path});
        xxdFailed |= !p.waitForFinished(-1) || p.exitCode() != 0;
    });
    if (xxdFailed) {
        std::printf("xxd: failed to run, no ratio MISSED\n");
        return 1;
    }
    std::printf("xxd:            %.0f MB in %.3f s = %.0f MB/s\n", mb, xxd, mb / xxd);
    bench::verdict("hex conversion throughput vs xxd", xxd / hex, 2.0, true);
    return xxd / hex >= 2.0 ? 0 : 1;
}
