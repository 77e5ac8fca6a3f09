// The x86 call/jump transform on small hand-made buffers: known answers, and
// the compiler's encoding undone over whole 64 KiB pieces.
#include "stream/CallTransform.h"

#include <QtTest>

#include <random>
#include <vector>

namespace {

// The compiler's direction: relative operands made absolute.
void ApplyCallTransform(uint8_t *data, size_t size, uint32_t pieceOffset)
{
    if (size < 5)
        return;
    for (size_t i = 0; i < size - 4;) {
        if (data[i] != 0xE8 && data[i] != 0xE9) {
            ++i;
            continue;
        }
        const size_t j = i + 1;
        if (data[j + 3] == 0x00 || data[j + 3] == 0xFF) {
            const uint32_t addr = (pieceOffset + uint32_t(j) + 4) & 0xFFFFFF;
            uint32_t rel = uint32_t(data[j]) | uint32_t(data[j + 1]) << 8 | uint32_t(data[j + 2]) << 16;
            if (rel & 0x800000)
                data[j + 3] = uint8_t(~data[j + 3]);
            rel = (rel + addr) & 0xFFFFFF;
            data[j] = uint8_t(rel);
            data[j + 1] = uint8_t(rel >> 8);
            data[j + 2] = uint8_t(rel >> 16);
        }
        i = j + 4;
    }
}

QByteArray Bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (int v : values)
        result.append(char(v));
    return result;
}

} // namespace

class TestCallTransform : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void knownAnswers_data();
    void knownAnswers();
    void roundTripOverPieces();
};

void TestCallTransform::knownAnswers_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<uint>("offset");
    QTest::addColumn<QByteArray>("decoded");
    // call at 0: operand at 1, address 1 + 4 = 5; stored 0x000105 → rel 0x000100.
    QTest::newRow("call forward") << Bytes({ 0xE8, 0x05, 0x01, 0x00, 0x00 }) << 0u
                                  << Bytes({ 0xE8, 0x00, 0x01, 0x00, 0x00 });
    // Backward jump: stored 0x000000 → rel 0xFFFFFB, sign byte flipped to FF.
    QTest::newRow("jump backward") << Bytes({ 0xE9, 0x00, 0x00, 0x00, 0x00 }) << 0u
                                   << Bytes({ 0xE9, 0xFB, 0xFF, 0xFF, 0xFF });
    // The piece's offset in the file counts: address 0x10000 + 5.
    QTest::newRow("second piece") << Bytes({ 0xE8, 0x05, 0x01, 0x01, 0x00 }) << 0x10000u
                                  << Bytes({ 0xE8, 0x00, 0x01, 0x00, 0x00 });
    // A far operand (top byte neither 00 nor FF) is left alone, and skipped.
    QTest::newRow("far operand") << Bytes({ 0xE8, 0x05, 0x01, 0x00, 0x12, 0x90 }) << 0u
                                 << Bytes({ 0xE8, 0x05, 0x01, 0x00, 0x12, 0x90 });
    // An E8 inside an operand is not an instruction of its own.
    QTest::newRow("opcode byte in an operand") << Bytes({ 0xE8, 0xE8, 0x00, 0x00, 0x00, 0x90 }) << 0u
                                               << Bytes({ 0xE8, 0xE3, 0x00, 0x00, 0x00, 0x90 });
    QTest::newRow("too short") << Bytes({ 0xE8, 0x05, 0x01, 0x00 }) << 0u << Bytes({ 0xE8, 0x05, 0x01, 0x00 });
    QTest::newRow("operand cut at the end") << Bytes({ 0x90, 0x90, 0xE8, 0x05, 0x01 }) << 0u
                                            << Bytes({ 0x90, 0x90, 0xE8, 0x05, 0x01 });
}

void TestCallTransform::knownAnswers()
{
    QFETCH(QByteArray, stored);
    QFETCH(uint, offset);
    QFETCH(QByteArray, decoded);
    inno::UndoCallTransform(reinterpret_cast<uint8_t *>(stored.data()), size_t(stored.size()), offset);
    QCOMPARE(stored.toHex(' '), decoded.toHex(' '));
}

void TestCallTransform::roundTripOverPieces()
{
    // Code-like bytes with many E8/E9, over three pieces and a short tail.
    std::mt19937 random(7);
    std::vector<uint8_t> original(3 * inno::CallTransformPiece + 1234);
    for (uint8_t &b : original) {
        const uint32_t r = random();
        b = (r % 7 == 0) ? uint8_t(0xE8 + (r >> 8) % 2) : (r % 5 == 0) ? uint8_t(((r >> 9) & 1) ? 0xFF : 0x00) : uint8_t(r >> 16);
    }
    std::vector<uint8_t> data = original;
    for (size_t at = 0; at < data.size(); at += inno::CallTransformPiece)
        ApplyCallTransform(data.data() + at, std::min(inno::CallTransformPiece, data.size() - at), uint32_t(at));
    QVERIFY(data != original);
    for (size_t at = 0; at < data.size(); at += inno::CallTransformPiece)
        inno::UndoCallTransform(data.data() + at, std::min(inno::CallTransformPiece, data.size() - at), uint32_t(at));
    QVERIFY(data == original);
}

QTEST_GUILESS_MAIN(TestCallTransform)
#include "tst_calltransform.moc"
