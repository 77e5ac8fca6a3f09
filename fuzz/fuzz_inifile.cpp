// Feeds arbitrary bytes to the settings-file loader. Besides the sanitizers'
// findings it checks that what was loaded survives being written and loaded
// again unchanged, and that look-ups agree with the written text.
#include "settings/IniFileUtils.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

class FuzzIniFile : public TMemIniFile {
public:
    FuzzIniFile()
        : TMemIniFile(QString())
    {
    }
    using TMemIniFile::Encoded;
    using TMemIniFile::LoadBytes;
};

void Check(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzIniFile ini;
    ini.LoadBytes(QByteArrayView(reinterpret_cast<const char *>(data), qsizetype(size)));

    const QStringList sections = ini.ReadSections();
    for (const QString &section : sections) {
        Check(ini.SectionExists(section));
        for (const QString &name : ini.ReadSection(section)) {
            Check(ini.ValueExists(section, name));
            const QString value = ini.ReadString(section, name, QString());
            qint64 number = 0;
            (void)ParseIniInteger(value, 32, number);
            (void)ParseIniInteger(value, 64, number);
            (void)ini.ReadBool(section, name, true);
        }
    }

    // Every encoding must carry the text through a write and a load; only
    // UTF-8 may lose lone surrogates, but never the structure.
    const QString text = ini.Text();
    const bool utf8Exact = QString::fromUtf8(text.toUtf8()) == text;
    for (TIniEncoding encoding : {ieUtf16LE, ieUtf16BE, ieAnsi, ieUtf8}) {
        TIniEncoding used = encoding;
        FuzzIniFile again;
        again.LoadBytes(ini.Encoded(used));
        if (encoding == ieUtf8 && !utf8Exact)
            Check(again.ReadSections().size() == sections.size());
        else
            Check(again.Text() == text);
    }

    // Editing must not break the index of section names.
    if (!sections.isEmpty()) {
        ini.EraseSection(sections.front());
        ini.WriteString(sections.front(), QStringLiteral("k"), QStringLiteral("v"));
        Check(ini.ReadString(sections.front(), QStringLiteral("k"), QString()) == QStringLiteral("v"));
        // With a second section of that name, the write lands there instead.
        const auto repeated = std::count_if(sections.begin(), sections.end(), [&](const QString &s) {
                                  return s.compare(sections.front(), Qt::CaseInsensitive) == 0;
                              }) > 1;
        Check(ini.ReadSections().size() == sections.size() - (repeated ? 1 : 0));
    }
    return 0;
}
