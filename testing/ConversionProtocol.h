#pragma once
// The reading and writing protocol every text conversion keeps with the
// document loader and saver, as one test run against each conversion: every
// read fits the buffer offered and is zero-terminated, the reading ends and
// stays ended with the whole stream consumed, the text does not depend on the
// buffer's size, a failed read or write is reported, never taken for the end.

#include "platform/document/docio/Conversion.h"

#include <QObject>
#include <QTest>

class ConversionProtocolTest : public QObject {
    Q_OBJECT
public:
    explicit ConversionProtocolTest(ConversionFactory make) : m_make(std::move(make)) {}

private slots:
    void eachReadFitsItsBufferAndTheTextNotItsSize_data();
    void eachReadFitsItsBufferAndTheTextNotItsSize();
    void aFailedReadIsReportedNotTakenForTheEnd_data();
    void aFailedReadIsReportedNotTakenForTheEnd();
    void aPieceNotWrittenWholeIsReported();

private:
    ConversionFactory m_make;
};

// main() of the test for one conversion, made by `factory`.
#define TESSALY_CONVERSION_PROTOCOL_TEST_MAIN(factory) \
    int main(int argc, char** argv)                    \
    {                                                  \
        QCoreApplication app(argc, argv);              \
        ConversionProtocolTest test(factory);          \
        return QTest::qExec(&test, argc, argv);        \
    }
