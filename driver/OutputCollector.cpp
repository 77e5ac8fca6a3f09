#include "driver/OutputCollector.h"

#include <cstring>

// CR and LF never occur inside a UTF-8 sequence, and a decoder starts afresh
// at them, so cutting the bytes into lines first and decoding each line gives
// the text that decoding the whole output would, at one copy per line.

void TOutputCollector::AddLine(QByteArrayView line)
{
    if (m_partial.isEmpty()) {
        if (!m_filter || !m_filter(line))
            m_target.append(QString::fromUtf8(line));
    } else {
        m_partial.append(line);
        if (!m_filter || !m_filter(m_partial))
            m_target.append(QString::fromUtf8(m_partial));
        m_partial.clear();
    }
}

void TOutputCollector::AddBytes(QByteArrayView bytes)
{
    const char *p = bytes.data();
    qsizetype size = bytes.size();
    if (size == 0)
        return;
    // A zero byte would end the text for the list; drop it, keep what follows.
    if (std::memchr(p, 0, size_t(size))) {
        m_scratch.resize(size);
        char *out = m_scratch.data();
        for (qsizetype i = 0; i < size; ++i) {
            if (p[i] != 0)
                *out++ = p[i];
        }
        size = out - m_scratch.constData();
        p = m_scratch.constData();
    }
    const char *end = p + size;
    if (p != end && m_afterCR && *p == '\n')
        ++p;
    m_afterCR = false;
    const char *start = p;
    while (p != end) {
        const char c = *p;
        if (c != '\n' && c != '\r') {
            ++p;
            continue;
        }
        AddLine(QByteArrayView(start, p - start));
        ++p;
        if (c == '\r') {
            if (p == end)
                m_afterCR = true;
            else if (*p == '\n')
                ++p;
        }
        start = p;
    }
    if (start != end)
        m_partial.append(start, end - start);
}

void TOutputCollector::Finish()
{
    if (!m_partial.isEmpty()) {
        if (!m_filter || !m_filter(m_partial))
            m_target.append(QString::fromUtf8(m_partial));
        m_partial.clear();
    }
    m_afterCR = false;
}

void AppendTextLines(QStringList &list, QStringView text)
{
    TOutputCollector lines(list);
    lines.AddBytes(text.toUtf8());
    lines.Finish();
}
