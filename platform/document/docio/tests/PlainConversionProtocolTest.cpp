// The plain conversion keeps the loader's reading and writing protocol.

#include "testing/ConversionProtocol.h"

TESSALY_CONVERSION_PROTOCOL_TEST_MAIN([] { return std::make_unique<TConversion>(); })
