// The metafile renderer's own process: renders one file and writes the picture
// to standard output, so that the program showing it survives whatever the
// rendering library does with a file.
//   tessaly-metafile-renderer <file> <page width> <page height>

#include "platform/fileformats/Metafiles.h"

int main(int argc, char** argv)
{
    return Metafiles::runRenderer(argc, argv);
}
