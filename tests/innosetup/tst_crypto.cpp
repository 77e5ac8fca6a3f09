/*
 * Checks the hashing, key derivation and cipher code against published test vectors and against
 * bytes taken from real encrypted installers. Table rows written in hex become byte arrays, small
 * adapters turn these into the pointers, views and arrays that the crypto calls take, and the
 * results are turned back into byte arrays for comparison. The early tests cover one primitive at
 * a time, the later ones chain them: password to key, key and nonce to cipher, cipher to known
 * plaintext. The test slots share no mutable state, so one can be run alone.
 */
#include <QtTest>

#include "crypto/Arc4.h"
#include "crypto/Hash.h"
#include "crypto/Pbkdf2.h"
#include "crypto/SetupKeys.h"
#include "crypto/XChaCha20.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

using namespace inno;

// Lets a HashKind travel through a test data column, which stores values by meta type. The macro
// must stay at global scope and use the qualified type name.
Q_DECLARE_METATYPE(inno::HashKind)

namespace {

// fromHex skips characters that are not hex digits instead of failing, so a typo in a vector shows
// up as a shorter or shifted array, not as an error here.
QByteArray Hex(const char *hex)
{
    return QByteArray::fromHex(hex);
}

// Copies into a fixed-size array, for calls that take their key or nonce as std::array. The input
// must hold exactly N bytes.
template <size_t N>
std::array<uint8_t, N> ToArray(const QByteArray &bytes)
{
    std::array<uint8_t, N> out{};
    // Checked in debug builds only; in a release build a shorter input would make the memcpy below
    // read past its end.
    Q_ASSERT(bytes.size() == qsizetype(N));
    std::memcpy(out.data(), bytes.constData(), N);
    return out;
}

// The pointer refers to the array's own buffer, so it is valid only while that array lives and is
// not modified.
const uint8_t *Data(const QByteArray &bytes)
{
    return reinterpret_cast<const uint8_t *>(bytes.constData());
}

// Non-const arrays pick this overload. data() detaches a shared buffer first, so encrypting a copy
// in place leaves the array it was copied from untouched.
uint8_t *Data(QByteArray &bytes)
{
    return reinterpret_cast<uint8_t *>(bytes.data());
}

// Carries the length explicitly, so zero bytes inside a password or message are kept. The view
// owns nothing: the array must outlive its use.
std::string_view View(const QByteArray &bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

// The explicit length matters because digests are binary and may contain zero bytes.
QByteArray FromString(const std::string &bytes)
{
    return QByteArray(bytes.data(), qsizetype(bytes.size()));
}

template <size_t N>
QByteArray FromArray(const std::array<uint8_t, N> &bytes)
{
    return QByteArray(reinterpret_cast<const char *>(bytes.data()), qsizetype(N));
}

// size() counts 16-bit code units, so 9 ASCII characters give 18 bytes, with no terminator. The
// units are in host order, which is little-endian only on a little-endian host. The constructor
// copies, so the result does not depend on the string's lifetime.
QByteArray Utf16Le(const QString &text)
{
    return QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
}

// memcpy rather than a pointer cast, because fields are read at unaligned offsets such as 17 and
// 45 of the encryption header.
template <typename T>
T ReadLe(const uint8_t *p)
{
    T value;
    std::memcpy(&value, p, sizeof value); // the test runs on little-endian hosts only
    return value;
}

// The fixture installers of /work/shared/fixtures (iss/encrypted.iss:
// Password=Secret123, Encryption=yes) hold secret.bin, 20000 bytes of
// random.Random(777).randbytes (iss/gen-payload.py), in their second chunk.
// LZMA2 stores random data as is: props byte 16, then chunk header 01 4e 1f
// (uncompressed, 20000 bytes), then the file itself, which starts 83 a3 b5 3a ...
const char *const SecretBinChunkStart = "16396dc87aa6f0a35bc633f6fe740501fe66b155";

} // namespace

// Qt Test calls the private slots as tests. A slot with the suffix _data fills the table for the
// slot of the same name, which then runs once per row; renaming one without the other breaks that
// link.
class TestCrypto : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void digests_data();
    void digests();
    void hasherMoves();

    void pbkdf2_data();
    void pbkdf2();
    void pbkdf2RejectsIterationCounts();

    void arc4_data();
    void arc4();
    void arc4RejectsEmptyKey();

    void xchacha20_data();
    void xchacha20();
    void xchacha20SplitCalls_data();
    void xchacha20SplitCalls();

    void encryptionNonceLayout();
    void chunkNonces_data();
    void chunkNonces();
    void xchachaPasswordRoundTrip();

    void realXChaChaInstallers_data();
    void realXChaChaInstallers();
    void realArc4Installers_data();
    void realArc4Installers();
};

// The digest column also sets the expected digest size, so its length matters as much as its
// content.
void TestCrypto::digests_data()
{
    QTest::addColumn<HashKind>("kind");
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QByteArray>("digest");

    const QByteArray abc("abc");
    // 56 bytes: with the padding byte and the 8-byte length this makes 65, one more than a 64-byte
    // block, so the padding has to spill into a second block.
    const QByteArray twoBlocks("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq");
    // 1000000 is 15625 * 64, so the message ends exactly on a block border and the padding takes a
    // block of its own.
    const QByteArray million(1000000, 'a');
    QTest::newRow("md5 abc") << HashKind::Md5 << abc << Hex("900150983cd24fb0d6963f7d28e17f72");
    QTest::newRow("md5 message digest") << HashKind::Md5 << QByteArray("message digest")
                                        << Hex("f96b697d7cb7938d525a2f31aaf161d0");
    QTest::newRow("md5 empty") << HashKind::Md5 << QByteArray() << Hex("d41d8cd98f00b204e9800998ecf8427e");
    QTest::newRow("sha1 abc") << HashKind::Sha1 << abc << Hex("a9993e364706816aba3e25717850c26c9cd0d89d");
    QTest::newRow("sha1 two blocks") << HashKind::Sha1 << twoBlocks << Hex("84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    QTest::newRow("sha1 million a") << HashKind::Sha1 << million << Hex("34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    QTest::newRow("sha1 empty") << HashKind::Sha1 << QByteArray() << Hex("da39a3ee5e6b4b0d3255bfef95601890afd80709");
    QTest::newRow("sha256 abc") << HashKind::Sha256 << abc
                                << Hex("ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    QTest::newRow("sha256 two blocks") << HashKind::Sha256 << twoBlocks
                                       << Hex("248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    QTest::newRow("sha256 million a") << HashKind::Sha256 << million
                                      << Hex("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
    QTest::newRow("sha256 empty") << HashKind::Sha256 << QByteArray()
                                  << Hex("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // CRC-32 values are written most significant byte first, the order in which finish() must
    // return them.
    QTest::newRow("crc32 check string") << HashKind::Crc32 << QByteArray("123456789") << Hex("cbf43926");
    QTest::newRow("crc32 abc") << HashKind::Crc32 << abc << Hex("352441c2");
    QTest::newRow("crc32 empty") << HashKind::Crc32 << QByteArray() << Hex("00000000");
    // No hash at all: the digest is empty and its size 0, whatever the message.
    QTest::newRow("none") << HashKind::None << abc << QByteArray();
}

// Computes each digest in one update, then in pieces on the same hasher, and where there is a
// one-shot function for the kind, through that as well.
void TestCrypto::digests()
{
    QFETCH(HashKind, kind);
    QFETCH(QByteArray, message);
    QFETCH(QByteArray, digest);

    QCOMPARE(DigestSize(kind), size_t(digest.size()));

    Hasher hasher(kind);
    hasher.update(message.constData(), size_t(message.size()));
    QCOMPARE(FromString(hasher.finish()), digest);

    // Uneven pieces, across block borders; the hasher starts over after finish.
    const size_t pieces[] = {1, 0, 63, 64, 65, 7, 1000};
    size_t at = 0;
    // The sizes repeat until the message is used up. 1 + 0 + 63 fills a block through the partial
    // buffer, 64 is a whole block from a border, and 65 runs one byte over the next. The
    // zero-length piece makes no progress, but the next index does, so the loop ends. An empty
    // message gets no update call here.
    for (size_t i = 0; at < size_t(message.size()); ++i) {
        // Cuts the last piece to what is left: the 56-byte message is fed as 1, 0 and 55 bytes.
        const size_t n = std::min(pieces[i % std::size(pieces)], size_t(message.size()) - at);
        hasher.update(message.constData() + at, n);
        at += n;
    }
    // This matches only if the first finish() reset the state; leftover input would change the
    // digest.
    QCOMPARE(FromString(hasher.finish()), digest);

    if (kind == HashKind::Sha1)
        QCOMPARE(FromString(Sha1(View(message))), digest);
    if (kind == HashKind::Sha256)
        QCOMPARE(FromString(Sha256(View(message))), digest);
    if (kind == HashKind::Crc32) {
        // Tests chaining: the CRC of the first half is passed in as the start value for the
        // second. "123456789" is split into 4 and 5 bytes, and an empty message into 0 and 0.
        const size_t half = size_t(message.size()) / 2;
        const uint32_t crc = Crc32(message.constData() + half, size_t(message.size()) - half,
                                   Crc32(message.constData(), half));
        // Reads the expected bytes cb f4 39 26 as the number 0xcbf43926, independent of host byte
        // order.
        QCOMPARE(crc, qFromBigEndian<uint32_t>(digest.constData()));
    }
}

// Moves a hasher in the middle of a message, first by construction and then by assignment, and
// expects the digest of the whole message "abc" at the end.
void TestCrypto::hasherMoves()
{
    for (const HashKind kind : {HashKind::Crc32, HashKind::Sha256}) {
        Hasher first(kind);
        first.update("a", 1);
        Hasher second(std::move(first));
        second.update("bc", 2);
        // Starts as another kind on purpose: the assignment has to replace both the kind and the
        // running state.
        Hasher third(HashKind::Md5);
        third = std::move(second);
        QCOMPARE(third.kind(), kind);
        Hasher reference(kind);
        reference.update("abc", 3);
        QCOMPARE(third.finish(), reference.finish());
        // A moved-from hasher is an empty None hasher, still safe to use.
        QCOMPARE(first.kind(), HashKind::None);
        // Input to a None hasher is accepted and dropped, so the result is an empty string.
        first.update("x", 1);
        QCOMPARE(first.finish(), std::string());
    }
}

void TestCrypto::pbkdf2_data()
{
    QTest::addColumn<QByteArray>("password");
    QTest::addColumn<QByteArray>("salt");
    // Values streamed into a row must have exactly the column's type, hence the u suffix on the
    // counts below.
    QTest::addColumn<uint>("iterations");
    // The published keys are longer or shorter than 32 bytes; PBKDF2 output is
    // block by block, so the first bytes are comparable.
    QTest::addColumn<QByteArray>("keyStart");

    // RFC 7914 section 11 (64-byte keys)
    QTest::newRow("rfc7914 passwd") << QByteArray("passwd") << QByteArray("salt") << 1u
                                    << Hex("55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
    QTest::newRow("rfc7914 80000") << QByteArray("Password") << QByteArray("NaCl") << 80000u
                                   << Hex("4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56");
    // The widely published PBKDF2-HMAC-SHA256 set in the style of RFC 6070
    QTest::newRow("1 iteration") << QByteArray("password") << QByteArray("salt") << 1u
                                 << Hex("120fb6cffcf8b32c43e7225256c4f837a86548c92ccc35480805987cb70be17b");
    QTest::newRow("2 iterations") << QByteArray("password") << QByteArray("salt") << 2u
                                  << Hex("ae4d0c95af6b46d32d0adff928f06dd02a303f8ef3c251dfd6e2d85a95474c43");
    QTest::newRow("4096 iterations") << QByteArray("password") << QByteArray("salt") << 4096u
                                     << Hex("c5e478d59288c841aa530db6845c4c8d962893a001ce4e11a4963873aa98134a");
    QTest::newRow("long password and salt")
        << QByteArray("passwordPASSWORDpassword") << QByteArray("saltSALTsaltSALTsaltSALTsaltSALTsalt") << 4096u
        << Hex("348c89dbcbd32b2f32d814b8116e84cf2b17347ebc1800181c4e2a1fb8dd53e1");
    // UTF-16LE passwords are full of zero bytes: lengths must not be C strings.
    QTest::newRow("embedded zeros") << QByteArray("pass\0word", 9) << QByteArray("sa\0lt", 5) << 4096u
                                    << Hex("89b69d0516f829893c696226650a8687");
}

void TestCrypto::pbkdf2()
{
    QFETCH(QByteArray, password);
    QFETCH(QByteArray, salt);
    QFETCH(uint, iterations);
    QFETCH(QByteArray, keyStart);

    const QByteArray key = FromArray(Pbkdf2HmacSha256(View(password), View(salt), iterations));
    // Compares only as many bytes as the row supplies: all 32 for most rows, the first 16 for the
    // row with embedded zeros.
    QCOMPARE(key.left(keyStart.size()), keyStart);
}

// The three counts are the edges of the refused range: zero, and the lowest and highest values
// with the top bit set, which are -2147483648 and -1 when read as signed 32-bit numbers.
void TestCrypto::pbkdf2RejectsIterationCounts()
{
    // What a negative or zero KDFIterations field of a damaged header becomes.
    for (const uint32_t iterations : {0u, 0x80000000u, 0xffffffffu})
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Pbkdf2HmacSha256("password", "salt", iterations));
}

void TestCrypto::arc4_data()
{
    QTest::addColumn<QByteArray>("key");
    // Number of keystream bytes that come before the 16 expected ones.
    QTest::addColumn<int>("offset");
    QTest::addColumn<QByteArray>("keystream");

    // RFC 6229. Offsets past 1000 reach the keystream Inno Setup uses.
    const QByteArray key40 = Hex("0102030405");
    QTest::newRow("40-bit @0") << key40 << 0 << Hex("b2396305f03dc027ccc3524a0a1118a8");
    QTest::newRow("40-bit @16") << key40 << 16 << Hex("6982944f18fc82d589c403a47a0d0919");
    QTest::newRow("40-bit @240") << key40 << 240 << Hex("28cb1132c96ce286421dcaadb8b69eae");
    QTest::newRow("40-bit @752") << key40 << 752 << Hex("ec10327bde2beefd18f9277680457e22");
    QTest::newRow("40-bit @1008") << key40 << 1008 << Hex("45129048e6a0ed0b56b490338f078da5");
    QTest::newRow("40-bit @1024") << key40 << 1024 << Hex("30abbcc7c20b01609f23ee2d5f6bb7df");
    QTest::newRow("40-bit @4080") << key40 << 4080 << Hex("068326a2118416d21f9d04b2cd1ca050");
    QTest::newRow("40-bit @4096") << key40 << 4096 << Hex("ff25b58995996707e51fbdf08b34d875");
    const QByteArray key128 = Hex("0102030405060708090a0b0c0d0e0f10");
    QTest::newRow("128-bit @0") << key128 << 0 << Hex("9ac7cc9a609d1ef7b2932899cde41b97");
    QTest::newRow("128-bit @16") << key128 << 16 << Hex("5248c4959014126a6e8a84f11d1a9e1c");
    const QByteArray key256 = Hex("0102030405060708090a0b0c54567b82fa9b43f9bf7a8518191a1b1c1d1e1f20");
    QTest::newRow("256-bit @0") << key256 << 0 << Hex("eaa6bd25880bf93d3f5d1e4ca2611d91");
    QTest::newRow("256-bit @16") << key256 << 16 << Hex("cfa45c9f7e714b54bdfa80027cb14380");
}

void TestCrypto::arc4()
{
    QFETCH(QByteArray, key);
    QFETCH(int, offset);
    QFETCH(QByteArray, keystream);

    // Reach the offset by discard, and by crypt in two uneven calls.
    Arc4 skipped(Data(key), size_t(key.size()));
    // Must move the keystream on exactly as far as encrypting that many bytes would; the streamed
    // cipher below checks the same position the long way.
    skipped.discard(size_t(offset));
    // Zero bytes xored with the keystream give the keystream itself, so the buffer can be compared
    // with the vector directly.
    QByteArray got(keystream.size(), '\0');
    skipped.crypt(Data(got), size_t(got.size()));
    QCOMPARE(got, keystream);

    Arc4 streamed(Data(key), size_t(key.size()));
    QByteArray all(offset + keystream.size(), '\0');
    // A third of the total gives an uneven split: at offset 1008 the 1024 bytes are processed as
    // 341 and 683. The second call must go on where the first stopped.
    const size_t first = size_t(all.size()) / 3;
    streamed.crypt(Data(all), first);
    streamed.crypt(Data(all) + first, size_t(all.size()) - first);
    QCOMPARE(all.mid(offset), keystream);
}

void TestCrypto::arc4RejectsEmptyKey()
{
    // A valid pointer is passed, so the zero length alone must cause the exception.
    const uint8_t key = 0;
    QVERIFY_THROWS_EXCEPTION(std::invalid_argument, Arc4(&key, 0));
}

void TestCrypto::xchacha20_data()
{
    // Counted in 64-byte keystream blocks, to be used up before the input is processed.
    QTest::addColumn<int>("skipBlocks");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QByteArray>("output");

    // draft-irtf-cfrg-xchacha, A.3.2: key 80..9f, nonce 40..57 with the last
    // byte 58. The draft runs IETF ChaCha20 on nonce 00000000 || nonce[16..23];
    // with a 32-bit counter c that is the same state as the original ChaCha20
    // at 64-bit block c, so both published forms of the vector apply.
    const QByteArray dhole(
        "The dhole (pronounced \"dole\") is also known as the Asiatic wild dog, red dog, and whistling dog. "
        "It is about the size of a German shepherd but looks more like a long-legged fox. This highly elusive "
        "and skilled jumper is classified with wolves, coyotes, jackals, and foxes in the taxonomic family "
        "Canidae.");
    // The ciphertext as first published, keystream from block 0 (what Inno Setup uses).
    QTest::newRow("A.3.2 ciphertext, block 0")
        << 0 << dhole
        << Hex("4559abba4e48c16102e8bb2c05e6947f50a786de162f9b0b7e592a9b53d0d4e98d8d6410d540a1a6375b26d80dace4fa"
               "b52384c731acbf16a5923c0c48d3575d4d0d2c673b666faa731061277701093a6bf7a158a8864292a41c48e3a9b4c0da"
               "ece0f8d98d0d7e05b37a307bbb66333164ec9e1b24ea0d6c3ffddcec4f68e7443056193a03c810e11344ca06d8ed8a2b"
               "fb1e8d48cfa6bc0eb4e2464b748142407c9f431aee769960e15ba8b96890466ef2457599852385c661f752ce20f9da0c"
               "09ab6b19df74e76a95967446f8d0fd415e7bee2a12a114c20eb5292ae7a349ae577820d5520a1f3fb62a17ce6a7e68fa"
               "7c79111d8860920bc048ef43fe84486ccb87c25f0ae045f0cce1e7989a9aa220a28bdd4827e751a24a6d5c62d790a663"
               "93b93111c1a55dd7421a10184974c7c5");
    // The keystream of the revised draft, which starts at counter 1.
    QTest::newRow("A.3.2 keystream, block 1")
        << 1 << QByteArray(dhole.size(), '\0')
        << Hex("29624b4b1b140ace53740e405b2168540fd7d630c1f536fecd722fc3cddba7f4cca98cf9e47e5e64d115450f9b125b54"
               "449ff76141ca620a1f9cfcab2a1a8a255e766a5266b878846120ea64ad99aa479471e63befcbd37cd1c22a221fe46221"
               "5cf32c74895bf505863ccddd48f62916dc6521f1ec50a5ae08903aa259d9bf607cd8026fba548604f1b6072d91bc9124"
               "3a5b845f7fd171b02edc5a0a84cf28dd241146bc376e3f48df5e7fee1d11048c190a3d3deb0feb64b42d9c6fdeee290f"
               "a0e6ae2c26c0249ea8c181f7e2ffd100cbe5fd3c4f8271d62b15330cb8fdcf00b3df507ca8c924f7017b7e712d15a2eb"
               "5c50484451e54e1b4b995bd8fdd94597bb94d7af0b2c04df10ba0890899ed9293a0f55b8bafa999264035f1d4fbe7fe0"
               "aafa109a62372027e50e10cdfecca127");
}

void TestCrypto::xchacha20()
{
    QFETCH(int, skipBlocks);
    QFETCH(QByteArray, input);
    QFETCH(QByteArray, output);

    std::array<uint8_t, 32> key;
    // Gives the key bytes 80 to 9f.
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(0x80 + i);
    std::array<uint8_t, 24> nonce;
    for (size_t i = 0; i < nonce.size(); ++i)
        nonce[i] = uint8_t(0x40 + i);
    // The loop left 57 in the last byte; the published nonce has 58 there.
    nonce[23] = 0x58;

    XChaCha20 cipher(key, nonce);
    // Encrypting throwaway zeros moves the block counter on: one block for the second row, while
    // the first row makes a call with length 0, which must change nothing.
    QByteArray skipped(64 * skipBlocks, '\0');
    cipher.crypt(Data(skipped), size_t(skipped.size()));
    cipher.crypt(Data(input), size_t(input.size()));
    QCOMPARE(input, output);
}

void TestCrypto::xchacha20SplitCalls_data()
{
    // Lengths of consecutive crypt calls. Their sum must not exceed the 75000-byte buffer of the
    // test, which does no bounds check; the largest sum here is 70008.
    QTest::addColumn<QList<int>>("pieces");

    QTest::newRow("around one block") << QList<int>{1, 63, 64, 65, 1000};
    QTest::newRow("empty calls") << QList<int>{0, 64, 0, 64, 0, 1};
    // The 3 bytes leave 61 bytes of keystream over, which the big call has to use up before it
    // goes on with whole blocks.
    QTest::newRow("partial then bulk") << QList<int>{3, 70000, 5};
    // Each pair adds up to a multiple of 64 (127 + 129 = 256), so the position leaves the block
    // border and returns to it.
    QTest::newRow("block sizes off by one") << QList<int>{127, 129, 191, 193, 255, 257};
    // Parentheses, not braces: this is 130 pieces of one byte each, enough to cross the borders at
    // 64 and 128. Braces would make a list of the two numbers.
    QTest::newRow("single bytes") << QList<int>(130, 1);
}

// Splitting the data over calls must not change the result, so the output of a single call serves
// as the reference instead of a published vector.
void TestCrypto::xchacha20SplitCalls()
{
    QFETCH(QList<int>, pieces);

    std::array<uint8_t, 32> key;
    std::array<uint8_t, 24> nonce;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(7 * i + 1);
    for (size_t i = 0; i < nonce.size(); ++i)
        nonce[i] = uint8_t(0xa5 ^ i);
    QByteArray plain(75000, '\0');
    // i * 31 alone repeats every 256 bytes; adding i >> 8 makes neighbouring stretches differ.
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 31 + (i >> 8));

    QByteArray whole = plain;
    XChaCha20(key, nonce).crypt(Data(whole), size_t(whole.size()));

    // The pieces, then the rest in one call.
    QByteArray split = plain;
    XChaCha20 cipher(key, nonce);
    int at = 0;
    for (const int n : pieces) {
        cipher.crypt(Data(split) + at, size_t(n));
        at += n;
    }
    // A long final call shows that the pieces left the cipher in the right position. After 1, 63,
    // 64, 65 and 1000 bytes, 73807 remain.
    cipher.crypt(Data(split) + at, size_t(split.size() - at));
    QCOMPARE(split, whole);
    // Without this, a crypt that changes nothing would pass, since both results would equal the
    // input.
    QVERIFY(whole != plain);
}

// Each raw byte holds its own index, so a field's value shows which bytes it was read from and in
// what order.
void TestCrypto::encryptionNonceLayout()
{
    uint8_t raw[24];
    for (int i = 0; i < 24; ++i)
        raw[i] = uint8_t(i);
    const EncryptionNonce nonce = EncryptionNonce::fromBytes(raw);
    QCOMPARE(nonce.randomXorStartOffset, int64_t(0x0706050403020100));
    QCOMPARE(nonce.randomXorFirstSlice, int32_t(0x0b0a0908));
    QCOMPARE(nonce.remaining[0], int32_t(0x0f0e0d0c));
    QCOMPARE(nonce.remaining[1], int32_t(0x13121110));
    QCOMPARE(nonce.remaining[2], int32_t(0x17161514));
    // bytes() must be the exact inverse of fromBytes().
    QCOMPARE(FromArray(nonce.bytes()), QByteArray(reinterpret_cast<const char *>(raw), 24));

    // Top bits set: sign extension must not leak into other bytes.
    uint8_t high[24];
    std::memset(high, 0xff, sizeof high);
    // Bytes 7 and 11 are the top bytes of the 64-bit and the first 32-bit field, so both fields
    // become negative.
    high[7] = 0x80;
    high[11] = 0x80;
    QCOMPARE(FromArray(EncryptionNonce::fromBytes(high).bytes()), QByteArray(reinterpret_cast<const char *>(high), 24));
}

void TestCrypto::chunkNonces_data()
{
    QTest::addColumn<bool>("special");
    QTest::addColumn<qint64>("startOffset");
    // Holds the first slice for chunk rows and the context number for special rows; the special
    // rows do not use the start offset.
    QTest::addColumn<int>("firstSliceOrContext");
    QTest::addColumn<QByteArray>("nonce");

    // Base nonce 00 01 .. 17; only bytes 0..11 may change.
    QTest::newRow("first chunk") << false << qint64(0) << 0 << Hex("000102030405060708090a0b0c54567b82fa9b43f9bf7a85");
    // The offset is xored in as little-endian bytes: ef cd ab 89 .. with 00 01 02 03 .. gives ef
    // cc a9 8a. Slice 1 changes only the lowest byte of its field, 08 to 09.
    QTest::newRow("offset and slice") << false << qint64(0x0123456789abcdef) << 1
                                      << Hex("efcca98a63402506" "09090a0b" "0c54567b82fa9b43f9bf7a85");
    // Xor with -1 inverts every bit of the first 12 bytes: 00 becomes ff and 08 becomes f7.
    QTest::newRow("negative values") << false << qint64(-1) << -1
                                     << Hex("fffefdfcfbfaf9f8" "f7f6f5f4" "0c54567b82fa9b43f9bf7a85");
    // Special nonces keep the offset bytes and xor the slice field with -1 - context. Context 0
    // turns 08 into f7, context 1 into f6 and context 2 into f5, so they differ from each other
    // and from a chunk nonce with slice 0.
    QTest::newRow("password test") << true << qint64(0) << 0 << Hex("0001020304050607" "f7f6f5f4" "0c54567b82fa9b43f9bf7a85");
    QTest::newRow("block 1") << true << qint64(0) << 1 << Hex("0001020304050607" "f6f6f5f4" "0c54567b82fa9b43f9bf7a85");
    QTest::newRow("block 2") << true << qint64(0) << 2 << Hex("0001020304050607" "f5f6f5f4" "0c54567b82fa9b43f9bf7a85");
}

void TestCrypto::chunkNonces()
{
    QFETCH(bool, special);
    QFETCH(qint64, startOffset);
    QFETCH(int, firstSliceOrContext);
    QFETCH(QByteArray, nonce);

    uint8_t raw[24];
    for (int i = 0; i < 24; ++i)
        raw[i] = uint8_t(i);
    const EncryptionNonce base = EncryptionNonce::fromBytes(raw);
    const auto got = special ? SpecialNonce(base, firstSliceOrContext) : ChunkNonce(base, startOffset, firstSliceOrContext);
    QCOMPARE(FromArray(got), nonce);
}

// Builds the stored check value by hand and expects the password test to accept the right key and
// to refuse two near misses.
void TestCrypto::xchachaPasswordRoundTrip()
{
    const QByteArray password = Utf16Le(QStringLiteral("Grüße, Welt"));
    const QByteArray salt = Hex("00112233445566778899aabbccddeeff");
    const QByteArray baseBytes = Hex("5a0c9e1f3b7d2a4c6e8f1a2b3c4d5e6f708192a3b4c5d6e7");
    const EncryptionNonce base = EncryptionNonce::fromBytes(Data(baseBytes));

    // PasswordTest as the compiler makes it, from the primitives: the key
    // encrypts four zero bytes under the base nonce with FirstSlice xor -1.
    const auto key = Pbkdf2HmacSha256(View(password), View(salt), 1000);
    auto testNonce = ToArray<24>(baseBytes);
    // Bytes 8 to 11 are the first slice field, so inverting them is the xor with -1. Doing it on
    // raw bytes keeps the expected value independent of SpecialNonce.
    for (int i = 8; i < 12; ++i)
        testNonce[i] ^= 0xff;
    // Being zero before encryption, these hold the first four keystream bytes afterwards, and they
    // are the check value.
    uint8_t zero[4] = {0, 0, 0, 0};
    XChaCha20(key, testNonce).crypt(zero, 4);
    const int32_t passwordTest = ReadLe<int32_t>(zero);

    QVERIFY(TestXChaChaPassword(DeriveKey(View(password), Data(salt), 1000), base, passwordTest));
    const QByteArray other = Utf16Le(QStringLiteral("Grüße, Welt!"));
    QVERIFY(!TestXChaChaPassword(DeriveKey(View(other), Data(salt), 1000), base, passwordTest));
    // The right password with one iteration fewer gives a different key, so the count has to reach
    // the derivation.
    QVERIFY(!TestXChaChaPassword(DeriveKey(View(password), Data(salt), 999), base, passwordTest));
}

void TestCrypto::realXChaChaInstallers_data()
{
    // Layout as the test reads it: the salt at 1 (16 bytes), the iteration count at 17, the base
    // nonce at 21 (24 bytes) and the password check value at 45, which ends at byte 49.
    QTest::addColumn<QByteArray>("header");
    QTest::addColumn<qint64>("chunkStart");
    QTest::addColumn<QByteArray>("chunk");

    // The 49-byte encryption header after the setup data ID (Use=files,
    // 220000 iterations), and the start of chunk 2 (after its "zlb\x1a"), which
    // lies 51 bytes into setup-1 data, in the first slice (0).
    QTest::newRow("6.5.4") << Hex("014d57662e70b8a389097ca91975fe3ee5605b030095103d7f3bebd43b662b1729789cf1ec95745b"
                                  "e0db078bc7fe115851")
                           << qint64(51) << Hex("3458ba1aafabad3e333f3369ca1477810e0af691");
    QTest::newRow("6.6.1") << Hex("012b4b80a7d4d94ebe9a4fca2916bc3f3d605b03004f87c2214d60a8113e8bc4b66b79ca1b5f46fd"
                                  "9ff12050e45f9f60bd")
                           << qint64(51) << Hex("2f7aba6b1f57a3fc4d192072e21dc2b288cb5b7e");
}

// Follows the way from header and password to plaintext: derive the key, test it against the
// header, then decrypt the chunk with a nonce built from its position.
void TestCrypto::realXChaChaInstallers()
{
    QFETCH(QByteArray, header);
    QFETCH(qint64, chunkStart);
    QFETCH(QByteArray, chunk);

    const uint8_t *h = Data(header);
    // Bytes 60 5b 03 00 read as 0x00035b60, which is 220000.
    const uint32_t iterations = ReadLe<uint32_t>(h + 17);
    const EncryptionNonce base = EncryptionNonce::fromBytes(h + 21);
    const int32_t passwordTest = ReadLe<int32_t>(h + 45);

    const auto key = DeriveKey(View(Utf16Le(QStringLiteral("Secret123"))), h + 1, iterations);
    QVERIFY(TestXChaChaPassword(key, base, passwordTest));
    // Differs from the right password only in the case of its first letter, so the text must reach
    // the derivation without case folding.
    QVERIFY(!TestXChaChaPassword(DeriveKey(View(Utf16Le(QStringLiteral("secret123"))), h + 1, iterations), base,
                                 passwordTest));

    // Start 51 is 0x33 and alters only the lowest nonce byte, 95 to a6 in the first row; slice 0
    // leaves its field as it is. Decryption is the same xor as encryption and works in place.
    XChaCha20(key, ChunkNonce(base, chunkStart, 0)).crypt(Data(chunk), size_t(chunk.size()));
    // The size field 4e 1f is big-endian and holds the size minus one: 19999 for 20000 bytes. The
    // remaining 16 bytes are file data, so a wrong key or nonce cannot match by the chunk header
    // alone.
    QCOMPARE(chunk, Hex(SecretBinChunkStart));
}

void TestCrypto::realArc4Installers_data()
{
    // Selects the bytes the password is hashed from: UTF-16LE when true, one byte per character
    // when false.
    QTest::addColumn<bool>("unicode");
    QTest::addColumn<QByteArray>("passwordHash");
    QTest::addColumn<QByteArray>("passwordSalt");
    QTest::addColumn<QByteArray>("chunk");

    // PasswordHash and PasswordSalt from the decoded setup header, and the
    // start of chunk 2 after its "zlb\x1a": the 8-byte salt, then data.
    QTest::newRow("5.5.1 ansi") << false << Hex("0990a252e557dfd8b73ffdb62b466e2c49f2b641") << Hex("ede9d29b40d78c9f")
                                << Hex("6f8f41d41af7f7d1" "e239b52b3d43d610e02928d4dbbe314850d798a3");
    QTest::newRow("5.5.6") << true << Hex("0bd8ed2829093e424d2a8e41af5f69af8939819c") << Hex("25be22bfae5d28fa")
                           << Hex("bedc8a670ffdaad8" "cfa743b1b7447252e2a98157bb8ce20c7c9cebe9");
    QTest::newRow("6.3.1") << true << Hex("407e1a43dbbbe2f88b9b7af70edd547172a582a3") << Hex("4d0cfd894778aa24")
                           << Hex("b24d09c84d819c7e" "754e524b9fd77f8e604406fbd868d3b304e420e3");
}

void TestCrypto::realArc4Installers()
{
    QFETCH(bool, unicode);
    QFETCH(QByteArray, passwordHash);
    QFETCH(QByteArray, passwordSalt);
    QFETCH(QByteArray, chunk);

    const QByteArray ansi("Secret123");
    const QByteArray wide = Utf16Le(QStringLiteral("Secret123"));
    const QByteArray password = unicode ? wide : ansi;
    QVERIFY(TestSha1Password(View(password), Data(passwordSalt), Data(passwordHash)));
    // The same text in the other encoding must fail, which shows that the encoding is part of the
    // password check.
    QVERIFY(!TestSha1Password(View(unicode ? ansi : wide), Data(passwordSalt), Data(passwordHash)));
    QVERIFY(!TestSha1Password("Secret12", Data(passwordSalt), Data(passwordHash)));

    // Only a pointer is passed, so the chunk must begin with its 8-byte salt. The returned cipher
    // is used without a discard here, so it must already stand at the keystream position where the
    // chunk data starts.
    Arc4 cipher = Arc4ForChunk(View(password), Data(chunk));
    // Leaves out the salt, which is stored unencrypted: 28 bytes become the 20 that are compared.
    QByteArray data = chunk.mid(8);
    cipher.crypt(Data(data), size_t(data.size()));
    QCOMPARE(data, Hex(SecretBinChunkStart));
}

// Provides a main() with a core application and no GUI, so the tests run without a display. The
// moc include after it is needed because the Q_OBJECT class is defined in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestCrypto)
#include "tst_crypto.moc"
