#include "testing/FlatOdt.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace RtfTest {

namespace {

QString points(qreal value)
{
    return QString::number(value) + QStringLiteral("pt");
}

QString escaped(const QString& text)
{
    return text.toHtmlEscaped();
}

// One face, size and style for all three script classes, as the document holds them.
QString textProperties(const RunDescription& run, int face)
{
    QString p = QStringLiteral(
                    "style:font-name=\"F%1\" style:font-name-asian=\"F%1\" style:font-name-complex=\"F%1\" "
                    "fo:font-size=\"%2\" style:font-size-asian=\"%2\" style:font-size-complex=\"%2\"")
                    .arg(face)
                    .arg(points(run.points));
    if (run.colour.isValid())
        p += QStringLiteral(" fo:color=\"%1\"").arg(run.colour.name());
    if (run.styles.contains(u'b'))
        p += QStringLiteral(
            " fo:font-weight=\"bold\" style:font-weight-asian=\"bold\" style:font-weight-complex=\"bold\"");
    if (run.styles.contains(u'i'))
        p += QStringLiteral(
            " fo:font-style=\"italic\" style:font-style-asian=\"italic\" style:font-style-complex=\"italic\"");
    if (run.styles.contains(u'u'))
        p += QStringLiteral(
            " style:text-underline-style=\"solid\" style:text-underline-width=\"auto\" "
            "style:text-underline-color=\"font-color\"");
    if (run.styles.contains(u's'))
        p += QStringLiteral(" style:text-line-through-style=\"solid\" style:text-line-through-type=\"single\"");
    return p;
}

// Text in ODF form: spaces after the first of a row, and at the start, are
// <text:s/> (plain ones collapse); a line separator is a line break.
QString odfText(const QString& text, bool& afterSpace)
{
    QString out;
    for (QChar c : text) {
        if (c == u' ') {
            out += afterSpace ? QStringLiteral("<text:s/>") : QStringLiteral(" ");
            afterSpace = true;
            continue;
        }
        afterSpace = false;
        if (c == u'\t')
            out += QStringLiteral("<text:tab/>");
        else if (c == QChar::LineSeparator)
            out += QStringLiteral("<text:line-break/>");
        else
            out += escaped(QString(c));
    }
    return out;
}

// The name of the automatic style with these properties; a new one (made by
// `add`) the first time they occur.
template <typename Add>
QString styleFor(QHash<QString, QString>& known, const QString& prefix, const QString& properties, Add add)
{
    if (const auto found = known.constFind(properties); found != known.constEnd())
        return *found;
    const QString name = prefix + QString::number(known.size());
    known.insert(properties, name);
    add(name);
    return name;
}

}  // namespace

QByteArray flatOdt(const QList<ParagraphDescription>& paragraphs)
{
    QStringList faces;
    QString styles;
    QString body;
    QHash<QString, QString> paragraphStyles;
    QHash<QString, QString> runStyles;
    bool inList = false;
    for (const ParagraphDescription& p : paragraphs) {
        const Qt::Alignment a = p.alignment;
        const QString align = (a & Qt::AlignHCenter)   ? QStringLiteral("center")
                              : (a & Qt::AlignRight)   ? QStringLiteral("end")
                              : (a & Qt::AlignJustify) ? QStringLiteral("justify")
                                                       : QStringLiteral("start");
        const bool bullet = p.bulletIndent > 0;
        const QString paragraphProperties =
            QStringLiteral("%1><style:paragraph-properties fo:text-align=\"%2\"%3/>")
                .arg(bullet ? QStringLiteral(" style:list-style-name=\"L1\"") : QString())
                .arg(align)
                .arg(bullet
                         ? QStringLiteral(" fo:margin-left=\"%1\" fo:text-indent=\"-%1\"").arg(points(p.bulletIndent))
                         : QString());
        const QString paragraphStyle =
            styleFor(paragraphStyles, QStringLiteral("P"), paragraphProperties, [&](const QString& name) {
                styles += QStringLiteral("<style:style style:name=\"%1\" style:family=\"paragraph\"%2</style:style>\n")
                              .arg(name, paragraphProperties);
            });
        if (bullet && !inList)
            body += QStringLiteral("<text:list text:style-name=\"L1\">");
        if (!bullet && inList)
            body += QStringLiteral("</text:list>");
        inList = bullet;
        if (bullet)
            body += QStringLiteral("<text:list-item>");
        body += QStringLiteral("<text:p text:style-name=\"%1\">").arg(paragraphStyle);
        bool afterSpace = true;
        for (const RunDescription& run : p.runs) {
            if (!faces.contains(run.face))
                faces << run.face;
            const int face = int(faces.indexOf(run.face));
            const QString properties = textProperties(run, face);
            const QString runStyle = styleFor(runStyles, QStringLiteral("T"), properties, [&](const QString& name) {
                styles += QStringLiteral(
                              "<style:style style:name=\"%1\" style:family=\"text\"><style:text-properties %2/>"
                              "</style:style>\n")
                              .arg(name, properties);
            });
            body += QStringLiteral("<text:span text:style-name=\"%1\">%2</text:span>")
                        .arg(runStyle, odfText(run.text, afterSpace));
        }
        body += QStringLiteral("</text:p>");
        if (bullet)
            body += QStringLiteral("</text:list-item>");
        body += u'\n';
    }
    if (inList)
        body += QStringLiteral("</text:list>");

    QString fontDecls;
    for (qsizetype i = 0; i < faces.size(); ++i)
        fontDecls += QStringLiteral("<style:font-face style:name=\"F%1\" svg:font-family=\"&apos;%2&apos;\"/>\n")
                         .arg(i)
                         .arg(escaped(faces[i]));

    const QString document =
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
            "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
            "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
            "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
            "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" "
            "office:version=\"1.3\" office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
            "<office:font-face-decls>%1</office:font-face-decls>\n"
            "<office:automatic-styles>%2"
            "<text:list-style style:name=\"L1\"><text:list-level-style-bullet text:level=\"1\" text:bullet-char=\"•\">"
            "<style:list-level-properties text:list-level-position-and-space-mode=\"label-alignment\">"
            "<style:list-level-label-alignment text:label-followed-by=\"listtab\" fo:text-indent=\"-10pt\" "
            "fo:margin-left=\"10pt\"/></style:list-level-properties></text:list-level-style-bullet></text:list-style>\n"
            "</office:automatic-styles>\n"
            "<office:body><office:text>\n%3</office:text></office:body></office:document>\n")
            .arg(fontDecls, styles, body);
    return document.toUtf8();
}

}  // namespace RtfTest
