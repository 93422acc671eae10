// The hex dump conversion keeps the loader's reading and writing protocol.

#include "shell/hex/HexConversion.h"
#include "testing/ConversionProtocol.h"

TESSALY_CONVERSION_PROTOCOL_TEST_MAIN([] { return std::make_unique<THexConversion>(); })
