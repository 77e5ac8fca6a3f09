#include "driver/OutputCollector.h"

#include <cstring>

namespace {

// Length of the incomplete UTF-8 sequence that ends `bytes` (0 when the
// chunk ends on a boundary or with bytes that can never complete).
qsizetype IncompleteTail(QByteArrayView bytes)
{
    const qsizetype n = bytes.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto b = static_cast<unsigned char>(bytes.at(n - back));
        if ((b & 0xC0) == 0x80)
            continue; // continuation byte: look further back for the lead
        qsizetype need = 0;
        if ((b & 0xE0) == 0xC0)
            need = 2;
        else if ((b & 0xF0) == 0xE0)
            need = 3;
        else if ((b & 0xF8) == 0xF0)
            need = 4;
        return need > back ? back : 0;
    }
    return 0;
}

} // namespace

void TOutputCollector::AddBytes(QByteArrayView bytes)
{
    if (bytes.isEmpty())
        return;
    // A zero byte would end the text for the list; drop it, keep what follows.
    const char *data = bytes.data();
    qsizetype size = bytes.size();
    if (std::memchr(data, 0, size_t(size)) || !m_tail.isEmpty()) {
        m_scratch = m_tail;
        m_scratch.reserve(m_tail.size() + size);
        for (qsizetype i = 0; i < size; ++i) {
            if (data[i] != 0)
                m_scratch.append(data[i]);
        }
        m_tail.clear();
        data = m_scratch.constData();
        size = m_scratch.size();
    }
    const QByteArrayView all(data, size);
    const qsizetype tail = IncompleteTail(all);
    const QString text = QString::fromUtf8(all.first(size - tail));
    if (tail > 0)
        m_tail = all.last(tail).toByteArray();
    AddText(text);
}

void TOutputCollector::Finish()
{
    if (!m_tail.isEmpty()) {
        const QString text = QString::fromUtf8(m_tail);
        m_tail.clear();
        AddText(text);
    }
    if (!m_partial.isEmpty()) {
        m_target.append(m_partial);
        m_partial.clear();
    }
    m_afterCR = false;
}

void TOutputCollector::AddText(QStringView text)
{
    const char16_t *p = text.utf16();
    const char16_t *end = p + text.size();
    if (p != end && m_afterCR && *p == u'\n')
        ++p;
    m_afterCR = false;
    const char16_t *start = p;
    while (p != end) {
        const char16_t c = *p;
        if (c != u'\r' && c != u'\n') {
            ++p;
            continue;
        }
        if (m_partial.isEmpty()) {
            m_target.append(QString(reinterpret_cast<const QChar *>(start), p - start));
        } else {
            m_partial.append(reinterpret_cast<const QChar *>(start), p - start);
            m_target.append(m_partial);
            m_partial.clear();
        }
        ++p;
        if (c == u'\r') {
            if (p == end)
                m_afterCR = true;
            else if (*p == u'\n')
                ++p;
        }
        start = p;
    }
    if (start != end)
        m_partial.append(reinterpret_cast<const QChar *>(start), end - start);
}

void AppendTextLines(QStringList &list, QStringView text)
{
    TOutputCollector lines(list);
    lines.AddText(text);
    lines.Finish();
}
