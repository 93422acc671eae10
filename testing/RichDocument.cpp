#include "testing/RichDocument.h"

#include "platform/document/rtf/Rtf.h"

#include <QStringDecoder>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace RtfTest {

void build(QTextDocument& document, const QList<ParagraphDescription>& paragraphs)
{
    document.clear();
    QTextCursor cursor(&document);
    QTextList* list = nullptr;
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        const ParagraphDescription& p = paragraphs[i];
        QTextBlockFormat block;
        block.setAlignment(p.alignment);
        if (p.bulletIndent > 0)
            block.setProperty(Rtf::HangingIndentProperty, p.bulletIndent);
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        for (const RunDescription& run : p.runs) {
            QTextCharFormat format;
            format.setFontFamilies({run.face});
            format.setFontPointSize(run.points);
            if (run.colour.isValid())
                format.setForeground(run.colour);
            if (run.styles.contains(u'b'))
                format.setFontWeight(QFont::Bold);
            format.setFontItalic(run.styles.contains(u'i'));
            format.setFontUnderline(run.styles.contains(u'u'));
            format.setFontStrikeOut(run.styles.contains(u's'));
            cursor.insertText(run.text, format);
        }
        if (p.bulletIndent > 0) {
            if (list)
                list->add(cursor.block());
            else
                list = cursor.createList(QTextListFormat::ListDisc);
        } else {
            list = nullptr;
        }
    }
}

QList<ParagraphDescription> richDocument()
{
    // Every character of Windows-1252 beyond ASCII, as the system's own
    // converter knows them; the five bytes that the code page leaves undefined
    // are no characters.
    QByteArray bytes;
    for (int b = 0x80; b <= 0xFF; ++b) {
        if (b != 0x81 && b != 0x8D && b != 0x8F && b != 0x90 && b != 0x9D)
            bytes += char(b);
    }
    QStringDecoder fromWindows1252("windows-1252");
    const QString windows1252 = fromWindows1252(bytes);

    return {
        {Qt::AlignHCenter,
         0,
         {{"Bold ", "Arial", 12, QColor(), "b"},
          {"red italic ", "Times New Roman", 14, QColor(255, 0, 0), "i"},
          {"green underlined ", "Courier New", 9.5, QColor(0, 128, 0), "u"},
          {"struck out ", "DejaVu Sans", 20, QColor(0x12, 0x34, 0x56), "s"},
          {"everything", "Liberation Serif", 72, QColor(200, 100, 50), "bius"}}},
        {Qt::AlignRight, 0, {{windows1252, "Arial", 11, QColor(), ""}}},
        {Qt::AlignLeft,
         0,
         {{QString::fromUtf8("Привет мир · Ελληνικά · עברית · العربية · "), "DejaVu Sans", 12, QColor(), ""},
          {QString::fromUtf8("日本語 中文 한국어 ไทย · 😀🎉"), "DejaVu Sans", 12, QColor(0, 0, 255), "b"}}},
        {Qt::AlignLeft,
         0,
         {{QString::fromUtf8(
               "tab\there nbsp\u00A0soft\u00ADhyphen\u2011dash — – ‘’ “” • {braces} back\\slash semi;colon"),
           "Arial", 12, QColor(), ""}}},
        {Qt::AlignLeft, 10, {{"first bullet", "Arial", 12, QColor(), ""}}},
        {Qt::AlignHCenter,
         18.5,
         {{"second bullet, ", "Arial", 12, QColor(), ""}, {"bold", "Arial", 12, QColor(), "b"}}},
        {Qt::AlignLeft, 0, {}},
        {Qt::AlignLeft, 0, {{"face with odd name", QString::fromUtf8("Ünïcødé Façe;{x}"), 8, QColor(), "i"}}},
        {Qt::AlignLeft, 36, {{"bullet after a gap", "Arial", 12, QColor(), ""}}},
        {Qt::AlignRight, 0, {{"last", "Arial", 12, QColor(), "u"}}},
    };
}

void buildRichDocument(QTextDocument& document)
{
    document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
    build(document, richDocument());
}

}  // namespace RtfTest
