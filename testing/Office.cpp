#include "testing/Office.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUrl>
#include <QXmlStreamReader>

bool Office::start(QString* problem)
{
    m_soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (m_soffice.isEmpty()) {
        *problem = QStringLiteral("soffice is not on PATH: install libreoffice-writer-nogui");
        return false;
    }
    if (!m_dir.isValid()) {
        *problem = QStringLiteral("no temporary folder");
        return false;
    }
    // To look at the files of a failing run.
    if (qEnvironmentVariableIsSet("TESSALY_KEEP_OFFICE_FILES")) {
        m_dir.setAutoRemove(false);
        qInfo("LibreOffice's files are kept in %s", qPrintable(m_dir.path()));
    }
    return true;
}

bool Office::convert(const QStringList& names, const QString& target, const QStringList& extra, QString* problem)
{
    QStringList args{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(path("profile")).toString(),
                     QStringLiteral("--headless"), QStringLiteral("--norestore"), QStringLiteral("--nologo")};
    args << extra << QStringLiteral("--convert-to") << target << QStringLiteral("--outdir") << m_dir.path();
    for (const QString& name : names)
        args << path(name);
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(m_soffice, args);
    if (!process.waitForFinished(240000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        process.kill();
        *problem = QStringLiteral("soffice failed: ") + QString::fromLocal8Bit(process.readAll());
        return false;
    }
    return true;
}

// --- what LibreOffice shows of a flat ODF document ---------------------------

namespace {

using Properties = QHash<QString, QString>;

struct OdfStyle {
    QString parent;
    QString displayName;
    QString listStyle;
    bool automatic = false;
    Properties text;
    Properties paragraph;
    Properties other;  // table, column, cell, section properties
};

struct ListLevelStyle {
    bool bullet = false;
    QString label;
};

QString millimetres(const QString& length)
{
    return QString::number(qRound(odfLengthInPoints(length) * 25.4 / 72));
}

bool hasScript(const QString& text, bool rightToLeft)
{
    for (QChar c : text) {
        const char16_t u = c.unicode();
        const bool rtl = (u >= 0x0590 && u <= 0x08FF) || (u >= 0xFB1D && u <= 0xFDFF) || (u >= 0xFE70 && u <= 0xFEFE);
        const bool asian = (u >= 0x2E80 && u <= 0xD7AF) || (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFF00 && u <= 0xFFEF);
        if (rightToLeft ? rtl : asian)
            return true;
    }
    return false;
}

}  // namespace

qreal odfLengthInPoints(QStringView length)
{
    static const QRegularExpression form(QStringLiteral("^(-?[0-9.]+)(pt|in|cm|mm|pc|px)?$"));
    const auto m = form.match(length.toString());
    if (!m.hasMatch())
        return 0;
    const qreal v = m.captured(1).toDouble();
    const QString unit = m.captured(2);
    if (unit == u"in")
        return v * 72;
    if (unit == u"cm")
        return v * 72 / 2.54;
    if (unit == u"mm")
        return v * 72 / 25.4;
    if (unit == u"pc")
        return v * 12;
    if (unit == u"px")
        return v * 0.75;
    return v;
}

struct OdfReading::Data {
    QXmlStreamReader x;
    QHash<QString, QString> fonts;
    QHash<QString, OdfStyle> styles;  // family + '/' + name
    QHash<QString, OdfStyle> defaults;
    QHash<QString, QHash<int, ListLevelStyle>> listStyles;
    QStringList lines;
    QString title;

    // The paragraph being read: its runs as text with attributes, and tokens.
    struct Piece {
        QString attributes;  // empty for a token
        QString text;
    };
    QList<Piece> pieces;

    explicit Data(const QByteArray& xml) : x(xml) {}

    void run()
    {
        while (!x.atEnd()) {
            x.readNext();
            if (!x.isStartElement())
                continue;
            const QString name = x.qualifiedName().toString();
            const QXmlStreamAttributes a = x.attributes();
            if (name == u"dc:title") {
                title = x.readElementText();
            } else if (name == u"style:font-face") {
                QString family = a.value(QLatin1String("svg:font-family")).toString().section(u',', 0, 0).trimmed();
                if (family.startsWith(u'\'') && family.endsWith(u'\''))
                    family = family.mid(1, family.size() - 2);
                fonts.insert(a.value(QLatin1String("style:name")).toString(), family);
            } else if (name == u"office:styles" || name == u"office:automatic-styles") {
                styleSection(name, name == u"office:automatic-styles");
            } else if (name == u"style:master-page") {
                masterPage(a.value(QLatin1String("style:name")).toString());
            } else if (name == u"office:text") {
                blocks(name, QString(), {});
            }
        }
        if (!title.isEmpty())
            lines.prepend(QStringLiteral("title: ") + title);
    }

    void styleSection(const QString& end, bool automatic)
    {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.qualifiedName() == end)
                return;
            if (!x.isStartElement())
                continue;
            const QString name = x.qualifiedName().toString();
            const QXmlStreamAttributes a = x.attributes();
            if (name == u"style:style" || name == u"style:default-style")
                style(name, automatic);
            else if (name == u"text:list-style")
                listStyle(a.value(QLatin1String("style:name")).toString());
        }
    }

    void style(const QString& element, bool automatic)
    {
        const QXmlStreamAttributes a = x.attributes();
        OdfStyle s;
        s.automatic = automatic;
        s.parent = a.value(QLatin1String("style:parent-style-name")).toString();
        s.listStyle = a.value(QLatin1String("style:list-style-name")).toString();
        s.displayName = a.value(QLatin1String("style:display-name")).toString();
        const QString family = a.value(QLatin1String("style:family")).toString();
        const QString name = a.value(QLatin1String("style:name")).toString();
        if (s.displayName.isEmpty())
            s.displayName = name;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.qualifiedName() == element)
                break;
            if (!x.isStartElement())
                continue;
            const QStringView n = x.qualifiedName();
            Properties* into = n == u"style:text-properties"        ? &s.text
                               : n == u"style:paragraph-properties" ? &s.paragraph
                                                                    : &s.other;
            for (const QXmlStreamAttribute& attr : x.attributes())
                into->insert(attr.qualifiedName().toString(), attr.value().toString());
        }
        if (element == u"style:default-style")
            defaults.insert(family, s);
        else
            styles.insert(family + u'/' + name, s);
    }

    void listStyle(const QString& name)
    {
        QHash<int, ListLevelStyle>& levels = listStyles[name];
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.qualifiedName() == u"text:list-style")
                return;
            if (!x.isStartElement())
                continue;
            const QXmlStreamAttributes a = x.attributes();
            const QStringView n = x.qualifiedName();
            const int level = a.value(QLatin1String("text:level")).toInt();
            if (n == u"text:list-level-style-bullet") {
                levels.insert(level, {true, QStringLiteral("bullet")});
            } else if (n == u"text:list-level-style-number") {
                levels.insert(level, {false, a.value(QLatin1String("style:num-prefix")).toString() +
                                                 a.value(QLatin1String("style:num-format")).toString() +
                                                 a.value(QLatin1String("style:num-suffix")).toString()});
            }
        }
    }

    // The properties of a style with those it inherits, the family's default first.
    Properties resolved(const QString& family, const QString& name, Properties OdfStyle::*part) const
    {
        QList<const OdfStyle*> chain;
        QString at = name;
        for (int guard = 0; !at.isEmpty() && guard < 32; ++guard) {
            auto it = styles.constFind(family + u'/' + at);
            if (it == styles.constEnd())
                break;
            chain.prepend(&*it);
            at = it->parent;
        }
        if (auto it = defaults.constFind(family); it != defaults.constEnd())
            chain.prepend(&*it);
        Properties p;
        for (const OdfStyle* s : chain) {
            const Properties& from = s->*part;
            for (auto it = from.begin(); it != from.end(); ++it) {
                if (it.key() == u"fo:color")
                    p.remove(QStringLiteral("style:use-window-font-color"));
                if (it.key() == u"style:use-window-font-color" && it.value() == u"true")
                    p.remove(QStringLiteral("fo:color"));
                p.insert(it.key(), it.value());
            }
        }
        return p;
    }

    QString namedStyle(const QString& family, const QString& name) const
    {
        QString at = name;
        for (int guard = 0; !at.isEmpty() && guard < 32; ++guard) {
            auto it = styles.constFind(family + u'/' + at);
            if (it == styles.constEnd())
                return at;
            if (!it->automatic)
                return it->displayName;
            at = it->parent;
        }
        return {};
    }

    QString attributes(const Properties& p, const QString& text) const
    {
        QStringList parts;
        const QString face =
            fonts.value(p.value(QStringLiteral("style:font-name")), p.value(QStringLiteral("fo:font-family")));
        parts << (face.isEmpty() ? QStringLiteral("-") : face);
        parts << QString::number(odfLengthInPoints(p.value(QStringLiteral("fo:font-size"))));
        if (p.contains(QStringLiteral("fo:color")))
            parts << p.value(QStringLiteral("fo:color")).toLower();
        const QString background = p.value(QStringLiteral("fo:background-color"));
        if (!background.isEmpty() && background != u"transparent")
            parts << QStringLiteral("bg") + background.toLower();
        const QString weight = p.value(QStringLiteral("fo:font-weight"));
        if (weight == u"bold" || weight.toInt() >= 600)
            parts << QStringLiteral("b");
        const QString slant = p.value(QStringLiteral("fo:font-style"));
        if (slant == u"italic" || slant == u"oblique")
            parts << QStringLiteral("i");
        const QString underline = p.value(QStringLiteral("style:text-underline-style"));
        if (!underline.isEmpty() && underline != u"none") {
            QString kind = QStringLiteral("u:") + underline;
            const QString type = p.value(QStringLiteral("style:text-underline-type"));
            if (type == u"double")
                kind += QStringLiteral("/double");
            const QString width = p.value(QStringLiteral("style:text-underline-width"));
            if (width == u"bold")
                kind += QStringLiteral("/bold");
            parts << kind;
        }
        const QString strike = p.value(QStringLiteral("style:text-line-through-style"));
        if (!strike.isEmpty() && strike != u"none")
            parts << QStringLiteral("s");
        const QString position = p.value(QStringLiteral("style:text-position"));
        if (position.startsWith(u"super") ||
            (!position.isEmpty() && position.section(u' ', 0, 0).remove(u'%').toDouble() > 0))
            parts << QStringLiteral("super");
        else if (position.startsWith(u"sub") || position.section(u' ', 0, 0).remove(u'%').toDouble() < 0)
            parts << QStringLiteral("sub");
        if (p.value(QStringLiteral("fo:text-transform")) == u"uppercase")
            parts << QStringLiteral("caps");
        if (p.value(QStringLiteral("fo:font-variant")) == u"small-caps")
            parts << QStringLiteral("smallcaps");
        if (p.value(QStringLiteral("text:display")) == u"none")
            parts << QStringLiteral("hidden");
        if (hasScript(text, false))
            parts << QStringLiteral("asian=") + fonts.value(p.value(QStringLiteral("style:font-name-asian"))) + u'/' +
                         QString::number(odfLengthInPoints(p.value(QStringLiteral("style:font-size-asian"))));
        if (hasScript(text, true))
            parts << QStringLiteral("complex=") + fonts.value(p.value(QStringLiteral("style:font-name-complex"))) +
                         u'/' + QString::number(odfLengthInPoints(p.value(QStringLiteral("style:font-size-complex"))));
        return u'[' + parts.join(u' ') + u']';
    }

    void token(const QString& t) { pieces.append({QString(), t}); }

    void text(const Properties& p, const QString& t)
    {
        if (t.isEmpty())
            return;
        // Runs of equal attributes are one, however they are split into spans.
        if (!pieces.isEmpty() && !pieces.last().attributes.isEmpty()) {
            const QString joined = pieces.last().text + t;
            if (attributes(p, joined) == pieces.last().attributes) {
                pieces.last().text = joined;
                return;
            }
        }
        pieces.append({attributes(p, t), t});
    }

    // The text of the element's paragraphs, for notes, comments and boxes.
    QString plainText(const QString& end)
    {
        QStringList paragraphs;
        QString current;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.qualifiedName() == end)
                break;
            if (x.isStartElement()) {
                const QStringView n = x.qualifiedName();
                if (n == u"text:p" || n == u"text:h") {
                    if (!current.isEmpty())
                        paragraphs << current;
                    current.clear();
                } else if (n == u"text:s") {
                    current += QString(std::max(1, x.attributes().value(QLatin1String("text:c")).toInt()), u' ');
                } else if (n == u"text:tab") {
                    current += u'\t';
                } else if (n == u"dc:date" || n == u"text:note-citation") {
                    x.skipCurrentElement();
                }
            } else if (x.isCharacters()) {
                current += x.text().toString();
            }
        }
        if (!current.isEmpty())
            paragraphs << current;
        return paragraphs.join(QStringLiteral(" / ")).simplified();
    }

    void inlines(const QString& end, const Properties& props)
    {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.qualifiedName() == end)
                return;
            if (x.isCharacters()) {
                text(props, x.text().toString());
                continue;
            }
            if (!x.isStartElement())
                continue;
            const QString n = x.qualifiedName().toString();
            const QXmlStreamAttributes a = x.attributes();
            if (n == u"text:span") {
                Properties p = props;
                const Properties span = resolved(QStringLiteral("text"),
                                                 a.value(QLatin1String("text:style-name")).toString(), &OdfStyle::text);
                for (auto it = span.begin(); it != span.end(); ++it)
                    p.insert(it.key(), it.value());
                inlines(n, p);
            } else if (n == u"text:a") {
                token(QStringLiteral("<link ") + a.value(QLatin1String("xlink:href")).toString() + u'>');
                inlines(n, props);
                token(QStringLiteral("</link>"));
            } else if (n == u"text:s") {
                text(props, QString(std::max(1, a.value(QLatin1String("text:c")).toInt()), u' '));
                x.skipCurrentElement();
            } else if (n == u"text:tab") {
                text(props, QStringLiteral("\t"));
                x.skipCurrentElement();
            } else if (n == u"text:line-break") {
                token(QStringLiteral("<br>"));
                x.skipCurrentElement();
            } else if (n == u"text:soft-page-break") {
                x.skipCurrentElement();
            } else if (n == u"text:note") {
                const QString kind = a.value(QLatin1String("text:note-class")).toString();
                QString citation;
                QString body;
                while (!x.atEnd()) {
                    x.readNext();
                    if (x.isEndElement() && x.qualifiedName() == u"text:note")
                        break;
                    if (x.isStartElement() && x.qualifiedName() == u"text:note-citation")
                        citation = x.readElementText();
                    else if (x.isStartElement() && x.qualifiedName() == u"text:note-body")
                        body = plainText(QStringLiteral("text:note-body"));
                }
                token(QStringLiteral("<%1 %2: %3>").arg(kind, citation, body));
            } else if (n == u"office:annotation") {
                QString author;
                QString body;
                QStringList paragraphs;
                while (!x.atEnd()) {
                    x.readNext();
                    if (x.isEndElement() && x.qualifiedName() == u"office:annotation")
                        break;
                    if (x.isStartElement() && x.qualifiedName() == u"dc:creator")
                        author = x.readElementText();
                    else if (x.isStartElement() && x.qualifiedName() == u"dc:date")
                        x.skipCurrentElement();
                    else if (x.isStartElement() && x.qualifiedName() == u"text:p")
                        paragraphs << plainText(QStringLiteral("text:p"));
                }
                token(QStringLiteral("<comment %1: %2>").arg(author, paragraphs.join(QStringLiteral(" / "))));
            } else if (n == u"office:annotation-end") {
                token(QStringLiteral("<comment end>"));
                x.skipCurrentElement();
            } else if (n.startsWith(u"text:bookmark")) {
                token(u'<' + n.mid(5) + u' ' + a.value(QLatin1String("text:name")).toString() + u'>');
                x.skipCurrentElement();
            } else if (n == u"draw:frame") {
                frame(a);
            } else if (n.startsWith(u"draw:")) {
                token(u'<' + n + u'>');
                x.skipCurrentElement();
            } else if (n.startsWith(u"text:")) {
                // A field: its kind and the text it shows.
                token(QStringLiteral("<field %1: %2>").arg(n.mid(5), plainText(n)));
            } else {
                x.skipCurrentElement();
            }
        }
    }

    void frame(const QXmlStreamAttributes& a)
    {
        const QString size = millimetres(a.value(QLatin1String("svg:width")).toString()) + u'x' +
                             millimetres(a.value(QLatin1String("svg:height")).toString()) + QStringLiteral("mm");
        QString shown = QStringLiteral("<frame ") + size + u'>';
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.qualifiedName() == u"draw:frame")
                break;
            if (!x.isStartElement())
                continue;
            const QStringView n = x.qualifiedName();
            if (n == u"office:binary-data") {
                const QByteArray bytes = QByteArray::fromBase64(x.readElementText().toLatin1());
                shown = QStringLiteral("<image %1 %2>")
                            .arg(size,
                                 QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()));
            } else if (n == u"draw:text-box") {
                shown = QStringLiteral("<box %1: %2>").arg(size, plainText(QStringLiteral("draw:text-box")));
            }
        }
        token(shown);
    }

    void paragraph(const QString& element, const QString& indent, const QStringList& lists)
    {
        const QXmlStreamAttributes a = x.attributes();
        const QString styleName = a.value(QLatin1String("text:style-name")).toString();
        const Properties para = resolved(QStringLiteral("paragraph"), styleName, &OdfStyle::paragraph);
        const Properties textProps = resolved(QStringLiteral("paragraph"), styleName, &OdfStyle::text);
        QString head = indent + u'P';
        const QString align = para.value(QStringLiteral("fo:text-align"));
        head += align == u"center"                       ? QStringLiteral(" C")
                : (align == u"end" || align == u"right") ? QStringLiteral(" R")
                : align == u"justify"                    ? QStringLiteral(" J")
                                                         : QStringLiteral(" L");
        if (!lists.isEmpty()) {
            QString style = lists.last();
            if (style.isEmpty()) {
                for (QString at = styleName; !at.isEmpty();) {
                    auto it = styles.constFind(QStringLiteral("paragraph/") + at);
                    if (it == styles.constEnd())
                        break;
                    if (!it->listStyle.isEmpty()) {
                        style = it->listStyle;
                        break;
                    }
                    at = it->parent;
                }
            }
            const ListLevelStyle level = listStyles.value(style).value(int(lists.size()));
            head += QStringLiteral(" list%1:%2").arg(lists.size()).arg(level.label);
        }
        if (para.value(QStringLiteral("fo:break-before")) == u"page")
            head += QStringLiteral(" pagebreak");
        const QString named = namedStyle(QStringLiteral("paragraph"), styleName);
        if (!named.isEmpty() && named != u"Standard" && named != u"Default Paragraph Style")
            head += QStringLiteral(" style=") + named;
        pieces.clear();
        inlines(element, textProps);
        QString line = head + u'|';
        for (const Piece& piece : pieces)
            line += piece.attributes + piece.text;
        lines << line;
    }

    void table(const QString& indent)
    {
        QStringList widths;
        QStringList rows;
        const int start = int(lines.size());
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.qualifiedName() == u"table:table")
                break;
            if (!x.isStartElement())
                continue;
            const QString n = x.qualifiedName().toString();
            const QXmlStreamAttributes a = x.attributes();
            if (n == u"table:table-column") {
                const Properties column =
                    resolved(QStringLiteral("table-column"), a.value(QLatin1String("table:style-name")).toString(),
                             &OdfStyle::other);
                const int repeat = std::max(1, a.value(QLatin1String("table:number-columns-repeated")).toInt());
                for (int i = 0; i < repeat; ++i)
                    widths << millimetres(column.value(QStringLiteral("style:column-width")));
            } else if (n == u"table:table-row") {
                lines << indent + QStringLiteral("  row");
            } else if (n == u"table:table-cell") {
                QString head = indent + QStringLiteral("    cell");
                const int columns = a.value(QLatin1String("table:number-columns-spanned")).toInt();
                const int rowSpan = a.value(QLatin1String("table:number-rows-spanned")).toInt();
                if (columns > 1 || rowSpan > 1)
                    head += QStringLiteral(" span %1x%2").arg(std::max(1, rowSpan)).arg(std::max(1, columns));
                const Properties cell =
                    resolved(QStringLiteral("table-cell"), a.value(QLatin1String("table:style-name")).toString(),
                             &OdfStyle::other);
                QStringList borders;
                for (const char* side :
                     {"fo:border", "fo:border-top", "fo:border-left", "fo:border-bottom", "fo:border-right"}) {
                    const QString b = cell.value(QLatin1String(side));
                    if (!b.isEmpty() && b != u"none")
                        borders << QLatin1String(side).mid(3) + u'=' + b.section(u' ', 1);
                }
                if (!borders.isEmpty())
                    head += u' ' + borders.join(u',');
                // The margins inside the cell, top, left, bottom, right.
                QStringList paddings;
                for (const char* side :
                     {"fo:padding-top", "fo:padding-left", "fo:padding-bottom", "fo:padding-right"}) {
                    const QString p = cell.value(QLatin1String(side), cell.value(QStringLiteral("fo:padding")));
                    paddings << (p.isEmpty() ? QStringLiteral("-") : millimetres(p));
                }
                if (paddings != QStringList(4, QStringLiteral("-")))
                    head += QStringLiteral(" padding=") + paddings.join(u'/');
                const QString background = cell.value(QStringLiteral("fo:background-color"));
                if (!background.isEmpty() && background != u"transparent")
                    head += QStringLiteral(" bg") + background.toLower();
                lines << head;
                blocks(n, indent + QStringLiteral("      "), {});
            } else if (n == u"table:covered-table-cell") {
                lines << indent + QStringLiteral("    covered");
                x.skipCurrentElement();
            }
        }
        lines.insert(start, indent + QStringLiteral("table widths=") + widths.join(u','));
        lines << indent + QStringLiteral("end table");
        (void)rows;
    }

    void blocks(const QString& end, const QString& indent, const QStringList& lists)
    {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.qualifiedName() == end)
                return;
            if (!x.isStartElement())
                continue;
            const QString n = x.qualifiedName().toString();
            const QXmlStreamAttributes a = x.attributes();
            if (n == u"text:p" || n == u"text:h") {
                paragraph(n, indent, lists);
            } else if (n == u"text:list") {
                QStringList inner = lists;
                QString style = a.value(QLatin1String("text:style-name")).toString();
                if (style.isEmpty() && !lists.isEmpty())
                    style = lists.last();
                inner << style;
                blocks(n, indent, inner);
            } else if (n == u"text:list-item" || n == u"text:list-header") {
                blocks(n, indent, lists);
            } else if (n == u"table:table") {
                table(indent);
            } else if (n == u"text:section") {
                const Properties section = resolved(
                    QStringLiteral("section"), a.value(QLatin1String("text:style-name")).toString(), &OdfStyle::other);
                lines << indent + QStringLiteral("section columns=") +
                             section.value(QStringLiteral("fo:column-count"), QStringLiteral("1"));
                blocks(n, indent + QStringLiteral("  "), lists);
                lines << indent + QStringLiteral("end section");
            } else if (n == u"text:sequence-decls" || n == u"office:forms" || n == u"text:variable-decls" ||
                       n == u"text:user-field-decls" || n == u"text:tracked-changes") {
                x.skipCurrentElement();
            } else if (n == u"draw:frame" || n.startsWith(u"draw:")) {
                pieces.clear();
                if (n == u"draw:frame")
                    frame(a);
                else
                    x.skipCurrentElement(), token(u'<' + n + u'>');
                lines << indent + QStringLiteral("anchored ") + pieces.value(0).text;
            } else {
                x.skipCurrentElement();
            }
        }
    }

    void masterPage(const QString& name)
    {
        while (!x.atEnd()) {
            x.readNext();
            if (x.isEndElement() && x.qualifiedName() == u"style:master-page")
                return;
            if (!x.isStartElement())
                continue;
            const QString n = x.qualifiedName().toString();
            if (n.startsWith(u"style:header") || n.startsWith(u"style:footer")) {
                lines << QStringLiteral("%1 of %2").arg(n.mid(6), name);
                blocks(n, QStringLiteral("  "), {});
            }
        }
    }
};

OdfReading::OdfReading(const QByteArray& fodt)
{
    Data d(fodt);
    d.run();
    if (d.x.hasError())
        m_error = d.x.errorString();
    m_lines = d.lines;
}
