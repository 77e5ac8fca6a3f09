/*
 * Opens an installer, reads its headers and file table, checks the password and unpacks chosen
 * files into a Sink. open() runs readSetup0(), which finds the setup data, identifies its version,
 * reads the two header blocks and finishes with checkPassword() and checkLocations(). Those leave
 * behind the key material and a list of problems per file location, on which extract() relies.
 * extract() groups files by chunk and shares the chunks among threads, while extractChunk()
 * decodes one chunk from front to back. Damage found on opening is thrown; damage to one file's
 * data is reported through the sink.
 */
#include "Installer.h"

#include "base/StringUtils.h"
#include "base/ToolText.h"
#include "base/VersionResource.h"
#include "crypto/EncryptionHeader.h"
#include "crypto/Hash.h"
#include "crypto/XChaCha20.h"
#include "stream/Block.h"
#include "stream/CallTransform.h"
#include "stream/Chunk.h"
#include "util/Text.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

namespace inno {

namespace {

constexpr size_t IdSize = 64;
// The compiler's default is 220,000 rounds; a forged count far above it would
// keep the password check busy for minutes (about 4 s per million here).
constexpr uint32_t MaxKdfIterations = 10'000'000;

// Keeps the slash so that a file name can be appended directly. A bare name gives an empty string
// and thus stays relative to the current directory.
std::string DirectoryOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Cuts at the last dot only: "/tmp/app-1.2.exe" gives "app-1.2". A leading dot is part of the
// name, so ".exe" stays whole.
std::string StemOf(const std::string &path)
{
    const size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != std::string::npos && dot > 0)
        name.resize(dot);
    return name;
}

bool EndsWith(const std::string &text, const std::string &suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Windows-1252 bytes of an ANSI installer's password; other characters cannot
// be typed into such an installer anyway.
std::string AnsiPasswordBytes(const std::string &utf8)
{
    const std::string wide = Utf8ToUtf16Le(utf8);
    std::string out;
    for (size_t i = 0; i + 1 < wide.size(); i += 2) {
        const unsigned unit = uint8_t(wide[i]) | unsigned(uint8_t(wide[i + 1])) << 8;
        out += unit < 0x100 ? char(unit) : '?';
    }
    return out;
}

Compression CompressionOf(CompressMethod method)
{
    switch (method) {
    case CompressMethod::Stored: return Compression::Stored;
    case CompressMethod::Zip: return Compression::Zlib;
    case CompressMethod::Bzip: return Compression::Bzip2;
    case CompressMethod::Lzma: return Compression::Lzma1;
    case CompressMethod::Lzma2: return Compression::Lzma2;
    }
    return Compression::Stored;
}

// The most a chunk of `stored` bytes can give. Each decompressor has a
// largest ratio it can reach: deflate 1032:1 (a 258-byte match in two bits);
// LZMA about 7,600:1 (no coded decision costs less than 0.022 bits, and a
// 273-byte repeat takes 13 of them); bzip2 about 1.8 million:1 (a block of
// 45.9 MB of one byte in some 26 bytes). Taken twice over, with room for
// headers, so that only a size no chunk can hold counts as damage.
uint64_t MostDecodedFrom(uint64_t stored, CompressMethod method, bool compressed)
{
    uint64_t ratio = 1;
    if (compressed) {
        switch (method) {
        case CompressMethod::Stored: ratio = 1; break;
        case CompressMethod::Zip: ratio = 2 * 1032; break;
        case CompressMethod::Lzma:
        case CompressMethod::Lzma2: ratio = 2 * 8192; break;
        case CompressMethod::Bzip: ratio = 4 << 20; break;
        }
    }
    // For 1,000 bytes of Zip this gives 1000 * 2064 + 65536 = 2,129,536. On overflow the largest
    // value stands for "no limit"; with Bzip that starts near 2^42 stored bytes.
    uint64_t most;
    if (__builtin_mul_overflow(stored, ratio, &most) || __builtin_add_overflow(most, uint64_t(1) << 16, &most))
        return ~uint64_t(0);
    // Stored data cannot grow, so it gets neither ratio nor extra room.
    return compressed ? most : stored;
}

} // namespace

const char *Describe(Encryption encryption)
{
    switch (encryption) {
    case Encryption::None: return "none";
    case Encryption::Arc4Files: return "files (ARC4)";
    case Encryption::XChaChaFiles: return "files (XChaCha20)";
    case Encryption::XChaChaFull: return "full (XChaCha20, headers too)";
    }
    return "none";
}

// explicit_bzero() is used because a plain memset() of memory about to be freed may be optimised
// away.
Installer::~Installer()
{
    base::Wipe(m_passwordBytes);
    explicit_bzero(m_key.data(), m_key.size());
}

// Throws FormatError on failure, so a caller never holds a half-read installer; the unique_ptr
// frees it on the way out.
std::unique_ptr<Installer> Installer::open(const std::string &path, const OpenOptions &options)
{
    std::unique_ptr<Installer> installer(new Installer);
    installer->m_path = path;
    std::string error;
    if (!installer->m_file.open(path, &error))
        throw FormatError(ErrorKind::Io, "cannot open \"" + path + "\": " + error);
    installer->readSetup0(options);
    return installer;
}

// The order is fixed by the data: the ID gives the version, the version decides whether an
// encryption header follows, and that header decides whether the blocks need a key. Block 1 in
// turn holds the options that checkPassword() looks at.
void Installer::readSetup0(const OpenOptions &options)
{
    const std::string dir = DirectoryOf(m_path);
    std::string stem = StemOf(m_path);
    const std::optional<OffsetTable> table = FindOffsetTable(m_file);
    if (table) {
        m_offsets = *table;
        m_setup0 = table->offset0;
    } else {
        // Without a loader (UseSetupLdr=no) setup-0 is a file of its own:
        // "setup-0.bin" opened directly, or beside "setup.exe".
        char head[IdSize] = {};
        // The buffer starts zeroed, so a file shorter than an ID is simply not recognised.
        m_file.readSome(0, head, IdSize);
        if (!ParseDataId(std::string_view(head, IdSize))) {
            InputFile zero;
            std::string error;
            if (!zero.open(dir + stem + "-0.bin", &error))
                throw FormatError(ErrorKind::NotInstaller, "not an Inno Setup installer (no setup loader offset table)");
            // From here on reads go to the setup-0 file, while m_path still names the file the
            // caller opened.
            m_file = std::move(zero);
        } else if (EndsWith(stem, "-0")) {
            // Opening "setup-0.bin" directly gives the stem "setup-0"; without its suffix it is
            // the base name that the other slices share.
            stem.resize(stem.size() - 2);
        }
        m_hasLoader = false;
        m_offsets = OffsetTable();
        m_setup0 = 0;
    }
    // Base names for the slice files, the installer's own first. "/tmp/app.exe" gives "/tmp/app"
    // and then "/tmp/setup", which helps when only the program was renamed.
    m_sliceBases = { dir + stem };
    if (stem != "setup")
        m_sliceBases.push_back(dir + "setup");

    char id[IdSize];
    m_file.read(m_setup0, id, IdSize, "setup data ID");
    const std::optional<DataVersion> version = ParseDataId(std::string_view(id, IdSize));
    // The ID may fill its 64 bytes without a closing NUL, hence strnlen(). Unprintable bytes are
    // replaced because the text goes into error messages; the version was parsed from the raw
    // bytes above.
    std::string idText(id, strnlen(id, IdSize));
    for (char &c : idText) {
        if (uint8_t(c) < 0x20 || uint8_t(c) > 0x7E)
            c = '?';
    }
    if (!version)
        throw FormatError(ErrorKind::Damaged, "the setup data does not start with a known ID (\"" + idText + "\")");
    m_version = *version;
    m_dataId = idText;
    if (!IsKnownLayout(m_version)) {
        size_t count;
        // The first known layout serves as the oldest one. A version below it is too old; one
        // above it that is not listed counts as unsupported.
        const bool older = m_version.packed < KnownLayouts(&count)[0].packed;
        throw FormatError(older ? ErrorKind::TooOld : ErrorKind::Unsupported,
            (older ? "setup data version older than this reader's: \"" : "unknown setup data version \"") + idText
                + "\"");
    }

    // Running position in the file; each part read below starts where the one before it ended.
    uint64_t next = m_setup0 + IdSize;
    std::unique_ptr<XChaCha20> block1Cipher, block2Cipher;
    if (m_version.atLeast(6, 5, 0)) {
        const EncryptionHeader header = EncryptionHeader::read(m_file, next);
        next += EncryptionHeader::StoredSize;
        m_baseNonce = header.baseNonce;
        m_encryption = header.use == EncryptionHeader::Use::Full ? Encryption::XChaChaFull
            : header.use == EncryptionHeader::Use::Files         ? Encryption::XChaChaFiles
                                                                 : Encryption::None;
        // Kept because checkPassword() may need the salt, iteration count and password test later
        // on.
        m_encryptionHeader = std::make_unique<EncryptionHeader>(header);
        // Encrypted headers need the key now; a password without encryption
        // is checked once block 1 says the installer asks for one.
        if (header.use != EncryptionHeader::Use::None && options.hasPassword)
            verifyXChaChaPassword(options);
        if (m_encryption == Encryption::XChaChaFull) {
            if (!m_passwordVerified)
                throw FormatError(ErrorKind::NeedPassword, "the installer's headers are encrypted");
            // Each block has a nonce of its own: under one key a repeated nonce would repeat the
            // key stream.
            block1Cipher = std::make_unique<XChaCha20>(m_key, SpecialNonce(m_baseNonce, 1));
            block2Cipher = std::make_unique<XChaCha20>(m_key, SpecialNonce(m_baseNonce, 2));
        }
    }
    // A null cipher stands for a plain block. The second block's position is known only from the
    // end of the first.
    const Block block1 = ReadBlock(m_file, next, m_version, block1Cipher.get(), "setup headers");
    const Block block2 = ReadBlock(m_file, block1.end, m_version, block2Cipher.get(), "file locations");
    ReadBlock1(block1.data, m_version, m_data);
    ReadBlock2(block2.data, m_version, m_data);
    // The images and DLLs only matter for the embedded files: a tail we
    // cannot walk must not keep the installer's files from being read.
    if (!options.readTail) {
        m_tailProblem = "not read";
    } else {
        // Just FormatError is tolerated here, and its text is kept as the reason. Block 1 proper
        // was read above, so what this step adds is all that is lost.
        try {
            ReadBlock1Tail(block1.data, m_version, m_data);
        } catch (const FormatError &e) {
            m_tailProblem = e.what();
        }
        // The VersionInfo* directives live in the loader's version resource.
        VersionResource resource;
        if (m_hasLoader && ReadVersionResource(m_file.path(), resource))
            m_data.setupVersionInfo = std::move(resource);
    }
    checkPassword(options);
    checkLocations();
}

void Installer::checkPassword(const OpenOptions &options)
{
    const SetupHeader &header = m_data.header;
    // Before 6.5.0 readSetup0() sets no encryption, so the header's Password option alone decides
    // at this point.
    m_passwordProtected = header.options.has(HeaderOption::Password) || m_encryption != Encryption::None;
    if (m_version.atLeast(6, 5, 0)) {
        // With encryption in use the password was verified before the blocks were read; this
        // catches an installer that asks for one but encrypts nothing.
        if (options.hasPassword && m_passwordProtected && !m_passwordVerified)
            verifyXChaChaPassword(options);
        return;
    }
    const bool encrypted = header.options.has(HeaderOption::EncryptionUsed);
    if (m_version.atLeast(6, 4, 0, 1)) {
        if (encrypted)
            m_encryption = Encryption::XChaChaFiles;
        // Set even without a password, since the nonce itself is plain header data.
        m_baseNonce = EncryptionNonce::fromBytes(header.encryptionBaseNonce.data());
        if (!options.hasPassword || !m_passwordProtected)
            return;
        // The count is signed in this header, so negative values have to be refused before the
        // cast.
        if (header.encryptionKDFIterations <= 0 || header.encryptionKDFIterations > int32_t(MaxKdfIterations))
            throw FormatError(ErrorKind::Damaged, "setup header: implausible KDF iteration count");
        m_key = DeriveKey(Utf8ToUtf16Le(options.password), header.encryptionKDFSalt.data(),
            uint32_t(header.encryptionKDFIterations));
        if (!TestXChaChaPassword(m_key, m_baseNonce, header.passwordTest))
            throw FormatError(ErrorKind::WrongPassword, "the password is wrong");
        m_passwordVerified = true;
        return;
    }
    if (encrypted)
        m_encryption = Encryption::Arc4Files;
    if (!options.hasPassword || !m_passwordProtected)
        return;
    // These bytes are kept as a member because extract() hands them to the ARC4 cipher. A Unicode
    // installer takes two bytes per unit, so "ab" becomes 61 00 62 00.
    m_passwordBytes = m_version.unicode ? Utf8ToUtf16Le(options.password) : AnsiPasswordBytes(options.password);
    if (!TestSha1Password(m_passwordBytes, header.passwordSalt.data(), header.passwordHash.data()))
        throw FormatError(ErrorKind::WrongPassword, "the password is wrong");
    m_passwordVerified = true;
}

// Needs m_encryptionHeader and m_baseNonce to be set. After a failed test m_key holds a useless
// key, but m_passwordVerified is still false, and extract() goes by that flag.
void Installer::verifyXChaChaPassword(const OpenOptions &options)
{
    const EncryptionHeader &header = *m_encryptionHeader;
    // Checked before the derivation, whose running time grows with this number.
    if (header.kdfIterations == 0 || header.kdfIterations > MaxKdfIterations)
        throw FormatError(ErrorKind::Damaged, "encryption header: implausible KDF iteration count");
    m_key = DeriveKey(Utf8ToUtf16Le(options.password), header.kdfSalt.data(), header.kdfIterations);
    if (!TestXChaChaPassword(m_key, m_baseNonce, header.passwordTest))
        throw FormatError(ErrorKind::WrongPassword, "the password is wrong");
    m_passwordVerified = true;
}

// Notes a problem per location instead of throwing, so one damaged entry does not keep the other
// files from being extracted. The first test that fails gives the message.
void Installer::checkLocations()
{
    const uint64_t size = m_file.size();
    m_locationProblems.assign(m_data.locations.size(), std::string());
    for (size_t i = 0; i < m_data.locations.size(); ++i) {
        const FileLocationEntry &l = m_data.locations[i];
        std::string &problem = m_locationProblems[i];
        // Has to come first: the later tests cast these fields to uint64_t, where a negative value
        // would look huge.
        if (l.startOffset < 0 || l.chunkSuboffset < 0 || l.originalSize < 0 || l.chunkCompressedSize < 0)
            problem = Tr("negative offset or size in its file location");
        else if (l.firstSlice < 0 || l.lastSlice < l.firstSlice)
            problem = Tr("invalid slice numbers in its file location");
        else if (!m_offsets.spanned() && m_hasLoader
            && (uint64_t(l.startOffset) > size || m_offsets.offset1 > size - uint64_t(l.startOffset)
                || uint64_t(l.chunkCompressedSize) > size - m_offsets.offset1 - uint64_t(l.startOffset)))
            problem = FormatText(
                Tr("its data lies beyond the end of the installer (%s bytes)"), { std::to_string(size) });
        else if (!l.flags.has(LocationFlag::ChunkCompressed) && uint64_t(l.chunkSuboffset) + uint64_t(l.originalSize)
                > uint64_t(l.chunkCompressedSize))
            problem = Tr("its stored size exceeds its chunk");
        // Both are at most 2^63 - 1, so their sum fits.
        else if (uint64_t(l.chunkSuboffset) + uint64_t(l.originalSize)
            > MostDecodedFrom(uint64_t(l.chunkCompressedSize), m_data.header.compressMethod,
                l.flags.has(LocationFlag::ChunkCompressed)))
            problem
                = FormatText(Tr("its stored size (%1$s bytes) is more than its chunk of %2$s bytes can hold"),
                    { std::to_string(l.originalSize), std::to_string(l.chunkCompressedSize) });
    }
}

// An empty string means the location is usable. extract() also relies on this as its bounds check
// before it indexes the locations.
const std::string &Installer::locationProblem(int location) const
{
    static const std::string outOfRange = "no such file location";
    if (location < 0 || size_t(location) >= m_locationProblems.size())
        return outOfRange;
    return m_locationProblems[size_t(location)];
}

// Reports each location between sink.begin() and sink.end(), where an empty text in end() means
// success. With more than one thread the sink is called from several at once, for different files,
// and has to cope with that. `cancel` may be null. The list is taken by value because it is sorted
// here.
void Installer::extract(std::vector<int> locations, Sink &sink, const std::atomic<bool> *cancel,
    unsigned threads) const
{
    // Group by chunk, in file order; within a chunk, by position.
    struct Key {
        // First slice and start offset together identify a chunk; files that share both are
        // decoded in one pass.
        int slice;
        int64_t offset;
        bool operator<(const Key &other) const
        {
            return slice != other.slice ? slice < other.slice : offset < other.offset;
        }
    };
    std::sort(locations.begin(), locations.end());
    // A location asked for twice is delivered once.
    locations.erase(std::unique(locations.begin(), locations.end()), locations.end());
    std::map<Key, std::vector<int>> grouped;
    for (int index : locations) {
        if (!locationProblem(index).empty()) {
            sink.begin(index);
            sink.end(index, locationProblem(index));
            continue;
        }
        const FileLocationEntry &l = m_data.locations[size_t(index)];
        grouped[{ l.firstSlice, l.startOffset }].push_back(index);
    }
    // Copied from the map into a vector so that threads can claim chunks by number.
    std::vector<std::vector<int>> chunks;
    chunks.reserve(grouped.size());
    for (auto &entry : grouped)
        chunks.push_back(std::move(entry.second));

    DataSource source(m_file, m_offsets.offset1, m_offsets.spanned() || !m_hasLoader, m_version,
        m_data.header.slicesPerDisk, m_sliceBases);
    ChunkCipher cipher;
    // Without a verified password the cipher keeps its default kind, even if the installer is
    // encrypted.
    if (m_passwordVerified) {
        if (m_encryption == Encryption::Arc4Files) {
            cipher.kind = ChunkCipher::Kind::Arc4;
            cipher.passwordBytes = m_passwordBytes;
        } else if (m_encryption != Encryption::None) {
            cipher.kind = ChunkCipher::Kind::XChaCha20;
            cipher.key = m_key;
            cipher.baseNonce = m_baseNonce;
        }
    }

    std::atomic<size_t> nextChunk { 0 };
    std::atomic<bool> stop { false };
    std::mutex failureMutex;
    std::exception_ptr failure;
    // Run by every thread: it claims the next chunk until none is left or another thread has
    // failed. An exception must not leave a thread's function, which would end the program, so it
    // is stored for the caller.
    auto work = [&] {
        try {
            // One buffer per thread, reused for all its chunks.
            std::vector<uint8_t> piece(CallTransformPiece);
            while (!stop.load()) {
                // fetch_add() hands out each number once, so two threads never work on the same
                // chunk.
                const size_t i = nextChunk.fetch_add(1);
                if (i >= chunks.size())
                    break;
                extractChunk(chunks[i], source, cipher, piece, sink, cancel, stop);
            }
        } catch (...) {
            std::lock_guard lock(failureMutex);
            // The first failure is stored before `stop` is set. Threads that then break off with
            // "stopped" find it taken and cannot hide the real cause.
            if (!failure)
                failure = std::current_exception();
            stop = true;
        }
    };
    // A second thread pays only when there are big chunks to share; on many
    // small ones it costs more in handing over than it saves.
    size_t bigChunks = 0;
    for (const std::vector<int> &members : chunks) {
        // Files of one chunk share its compressed size, so the first member speaks for them; big
        // means 1 MiB or more.
        if (m_data.locations[size_t(members.front())].chunkCompressedSize >= (1 << 20))
            ++bigChunks;
    }
    if (bigChunks < 2)
        threads = 1;
    // At least one thread, even for a request of 0 or an empty list, and never more threads than
    // chunks: 8 requested for 3 chunks gives 3.
    threads = std::max(1u, std::min<unsigned>(threads, unsigned(chunks.size())));
    std::vector<std::thread> helpers;
    // Counts from 1 because the calling thread does its share too.
    for (unsigned t = 1; t < threads; ++t)
        helpers.emplace_back(work);
    work();
    // The helpers use this function's locals by reference, so they must have ended before it
    // returns or rethrows.
    for (std::thread &helper : helpers)
        helper.join();
    if (failure)
        std::rethrow_exception(failure);
}

// Decodes a chunk once for all the files wanted from it. Since the reader only moves forward,
// members are taken in order of their position and gaps between them are skipped. A read error
// fails the current file and the rest of the chunk, but not other chunks.
void Installer::extractChunk(std::vector<int> &members, DataSource &source, const ChunkCipher &cipher,
    std::vector<uint8_t> &piece, Sink &sink, const std::atomic<bool> *cancel, const std::atomic<bool> &stop) const
{
    std::stable_sort(members.begin(), members.end(), [&](int a, int b) {
        return m_data.locations[size_t(a)].chunkSuboffset < m_data.locations[size_t(b)].chunkSuboffset;
    });
    const FileLocationEntry &first = m_data.locations[size_t(members.front())];
    // Decoded length that has to be reached, counted from the start of the chunk. Files of 100
    // bytes at 0 and 200 bytes at 500 need 700.
    uint64_t needed = 0;
    ChunkPlace place;
    place.firstSlice = first.firstSlice;
    place.lastSlice = first.lastSlice;
    place.startOffset = uint64_t(first.startOffset);
    place.compressedSize = uint64_t(first.chunkCompressedSize);
    place.compressed = first.flags.has(LocationFlag::ChunkCompressed);
    place.encrypted = first.flags.has(LocationFlag::ChunkEncrypted);
    for (int index : members) {
        const FileLocationEntry &l = m_data.locations[size_t(index)];
        needed = std::max(needed, uint64_t(l.chunkSuboffset) + uint64_t(l.originalSize));
        // Entries of one chunk may name different last slices; the furthest one covers them all.
        place.lastSlice = std::max(place.lastSlice, l.lastSlice);
    }
    const Compression method = CompressionOf(m_data.header.compressMethod);
    std::unique_ptr<ChunkReader> reader;
    std::string chunkError;
    for (int index : members) {
        const FileLocationEntry &l = m_data.locations[size_t(index)];
        sink.begin(index);
        // Files after a failed one still get their begin and end, with the same error.
        if (!chunkError.empty()) {
            sink.end(index, chunkError);
            continue;
        }
        try {
            // Overlapping files (never written by the compiler) need the chunk again.
            if (reader && reader->position() > uint64_t(l.chunkSuboffset))
                reader.reset();
            if (!reader)
                reader = std::make_unique<ChunkReader>(source, place, method, cipher, needed);
            // The test above makes sure that the reader is not past the file, so the difference
            // cannot wrap. After 100 bytes read, a file at 500 skips 400.
            reader->skip(uint64_t(l.chunkSuboffset) - reader->position());
            Hasher hasher(l.checksumKind == ChecksumKind::Sha1 ? HashKind::Sha1 : HashKind::Sha256);
            const bool callTransform = l.flags.has(LocationFlag::CallInstructionOptimized);
            uint64_t left = uint64_t(l.originalSize);
            uint64_t done = 0;
            while (left > 0) {
                // Asked before each piece, so a big file stops soon as well. `cancel` comes from
                // the caller, `stop` from a failing thread.
                if ((cancel && cancel->load(std::memory_order_relaxed)) || stop.load(std::memory_order_relaxed))
                    throw FormatError(ErrorKind::Cancelled, "stopped");
                // Pieces are counted from the start of the file and are full except for the last,
                // so the call transform gets the same cuts however the chunk is laid out.
                const size_t n = size_t(std::min<uint64_t>(left, piece.size()));
                reader->read(piece.data(), n);
                // Undone before hashing, because the checksum is compared with the restored bytes.
                // `done` is the position of the piece within the file.
                if (callTransform)
                    UndoCallTransform(piece.data(), n, uint32_t(done));
                hasher.update(piece.data(), n);
                sink.write(index, piece.data(), n);
                left -= n;
                done += n;
            }
            // The sink has received the whole file by now and has to discard it on this error. The
            // reader stands at the right place, so the next file can still be read.
            if (hasher.finish() != l.checksumBytes())
                sink.end(index, Tr("checksum mismatch: the file data is damaged"));
            else
                sink.end(index, std::string());
        } catch (const FormatError &e) {
            if (e.kind() == ErrorKind::Cancelled) {
                // Closes the file that was begun, then lets the exception end the whole
                // extraction. Later members are not begun at all.
                sink.end(index, e.what());
                throw;
            }
            // The chunk cannot be trusted past this point.
            chunkError = e.what();
            reader.reset();
            sink.end(index, chunkError);
        }
    }
}

} // namespace inno
