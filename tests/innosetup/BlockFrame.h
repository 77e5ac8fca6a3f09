// Tests that forge setup-0 blocks frame them the way the compiler does:
// header CRC, stored size, compression flag, CRC'd 4096-byte sub-chunks.
#pragma once

#include "crypto/Hash.h"

#include <QByteArray>

#include <cstring>

// `payload` as stored (LZMA data or plain bytes), CRCs over it as it stands.
inline QByteArray FrameBlock(const QByteArray &payload, char compressed)
{
    QByteArray body;
    for (qsizetype at = 0; at < payload.size(); at += 4096) {
        const QByteArray part = payload.mid(at, 4096);
        const uint32_t crc = inno::Crc32(part.constData(), size_t(part.size()));
        body += QByteArray(reinterpret_cast<const char *>(&crc), 4) + part;
    }
    QByteArray head(5, '\0');
    const uint32_t size = uint32_t(body.size());
    std::memcpy(head.data(), &size, 4);
    head[4] = compressed;
    const uint32_t crc = inno::Crc32(head.constData(), 5);
    return QByteArray(reinterpret_cast<const char *>(&crc), 4) + head + body;
}
