#include "testing/RtfConstructs.h"

#include <QBuffer>
#include <QColor>
#include <QImage>

namespace RtfTest {

namespace {

QString pictureData(const char* format, QColor colour)
{
    QImage image(40, 20, QImage::Format_RGB32);
    image.fill(colour);
    for (int x = 0; x < 40; ++x)
        image.setPixelColor(x, x / 2, Qt::black);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return QString::fromLatin1(bytes.toBase64());
}

}  // namespace

QList<Construct> constructs()
{
    const QString png = pictureData("PNG", QColor(255, 0, 0));
    const QString jpeg = pictureData("JPEG", QColor(0, 128, 255));
    const QString cell =
        QStringLiteral("<table:table-cell table:style-name=\"Cell\"><text:p>%1</text:p></table:table-cell>");
    return {
        {"table with merged cells",
         QStringLiteral(
             "<table:table table:name=\"T1\" table:style-name=\"Tbl\">"
             "<table:table-column table:style-name=\"Col\" table:number-columns-repeated=\"3\"/>"
             "<table:table-row><table:table-cell table:style-name=\"Cell\" table:number-columns-spanned=\"2\">"
             "<text:p>Merged across</text:p></table:table-cell><table:covered-table-cell/>"
             "<table:table-cell table:style-name=\"Cell\" table:number-rows-spanned=\"2\"><text:p>Down</text:p>"
             "</table:table-cell></table:table-row>"
             "<table:table-row>%1%2<table:covered-table-cell/></table:table-row>"
             "<table:table-row>%3%4%5</table:table-row></table:table>"
             "<text:p>After the table</text:p>")
             .arg(cell.arg(u"a"), cell.arg(u"b"), cell.arg(u"c"), cell.arg(u"d"), cell.arg(u"e")),
         "span 1x2"},
        // In the row's last cell: LibreOffice writes a nested table in any
        // other cell with a cell too many, and reads its own file otherwise.
        {"nested table",
         QStringLiteral("<table:table table:name=\"T1\" table:style-name=\"Tbl\">"
                        "<table:table-column table:style-name=\"Col\" table:number-columns-repeated=\"2\"/>"
                        "<table:table-row>%1%2</table:table-row>"
                        "<table:table-row>%3<table:table-cell table:style-name=\"Cell\"><text:p>before nested</text:p>"
                        "<table:table table:name=\"T2\"><table:table-column table:number-columns-repeated=\"2\"/>"
                        "<table:table-row>%4%5</table:table-row></table:table><text:p>after nested</text:p>"
                        "</table:table-cell></table:table-row></table:table><text:p>After</text:p>")
             .arg(cell.arg(u"one"), cell.arg(u"two"), cell.arg(u"three"), cell.arg(u"n1"), cell.arg(u"n2")),
         "      table"},
        {"png picture",
         QStringLiteral("<text:p>Picture <draw:frame draw:style-name=\"Pic\" text:anchor-type=\"as-char\" "
                        "svg:width=\"0.8in\" svg:height=\"0.4in\"><draw:image><office:binary-data>%1"
                        "</office:binary-data></draw:image></draw:frame> inline.</text:p>")
             .arg(png),
         "<image"},
        {"jpeg picture",
         QStringLiteral("<text:p>Photo <draw:frame draw:style-name=\"Pic\" text:anchor-type=\"as-char\" "
                        "svg:width=\"1.2in\" svg:height=\"0.6in\"><draw:image><office:binary-data>%1"
                        "</office:binary-data></draw:image></draw:frame>.</text:p>")
             .arg(jpeg),
         "<image"},
        {"link",
         QStringLiteral("<text:p>Visit <text:a xlink:type=\"simple\" xlink:href=\"https://example.org/page?a=1\">the "
                        "site</text:a> now.</text:p>"),
         "<link https://example.org/page?a=1>"},
        {"footnote and endnote",
         QStringLiteral(
             "<text:p>Noted<text:note text:id=\"n1\" text:note-class=\"footnote\"><text:note-citation>1"
             "</text:note-citation><text:note-body><text:p>The footnote text.</text:p></text:note-body>"
             "</text:note> and ended<text:note text:id=\"n2\" text:note-class=\"endnote\"><text:note-citation>i"
             "</text:note-citation><text:note-body><text:p>The endnote.</text:p></text:note-body></text:note>."
             "</text:p>"),
         "<endnote"},
        {"header and footer", QStringLiteral("<text:p>Body text between a header and a footer.</text:p>"), "header of",
         HeaderAndFooter},
        {"numbered nested lists",
         QStringLiteral("<text:list text:style-name=\"Numbers\"><text:list-item><text:p>One</text:p><text:list>"
                        "<text:list-item><text:p>Sub a</text:p><text:list><text:list-item><text:p>Deep</text:p>"
                        "</text:list-item></text:list></text:list-item><text:list-item><text:p>Sub b</text:p>"
                        "</text:list-item></text:list></text:list-item><text:list-item><text:p>Two</text:p>"
                        "</text:list-item></text:list><text:p>After</text:p>"),
         "list3:i."},
        {"bullets",
         QStringLiteral("<text:list text:style-name=\"Bullets\"><text:list-item><text:p>First</text:p><text:list>"
                        "<text:list-item><text:p>Inner</text:p></text:list-item></text:list></text:list-item>"
                        "<text:list-item><text:p>Second</text:p></text:list-item></text:list>"),
         "list2:bullet"},
        {"justified text",
         QStringLiteral("<text:p text:style-name=\"J\">Justified text that runs long enough to wrap over more than "
                        "one line of the page, so that justification shows in the reading of the word "
                        "processor.</text:p>"),
         "P J"},
        {"superscript and subscript",
         QStringLiteral("<text:p>E = mc<text:span text:style-name=\"Sup\">2</text:span> and H<text:span "
                        "text:style-name=\"Sub\">2</text:span>O</text:p>"),
         " sub]"},
        {"highlight",
         QStringLiteral("<text:p>Some <text:span text:style-name=\"Hi\">highlighted</text:span> words.</text:p>"),
         "bg#ffff00"},
        {"capitals",
         QStringLiteral("<text:p><text:span text:style-name=\"Caps\">capitals</text:span> and <text:span "
                        "text:style-name=\"SC\">Small Caps</text:span></text:p>"),
         "smallcaps"},
        {"underline kinds",
         QStringLiteral("<text:p><text:span text:style-name=\"Dot\">dotted</text:span> <text:span "
                        "text:style-name=\"Dash\">dashed</text:span> <text:span text:style-name=\"Dbl\">double"
                        "</text:span> <text:span text:style-name=\"Wave\">wave</text:span></text:p>"),
         "u:wave"},
        {"comment",
         QStringLiteral("<text:p>Commented<office:annotation><dc:creator>Ann</dc:creator><text:p>A remark</text:p>"
                        "</office:annotation> here.</text:p>"),
         "<comment Ann"},
        {"bookmark", QStringLiteral("<text:p>Marked <text:bookmark text:name=\"mark1\"/>place.</text:p>"), "<bookmark"},
        {"hidden text",
         QStringLiteral("<text:p>Shown<text:span text:style-name=\"Hid\">SECRET</text:span> text.</text:p>"),
         "hidden]"},
        {"text box",
         QStringLiteral("<text:p>Box <draw:frame text:anchor-type=\"char\" svg:width=\"2in\" svg:height=\"0.5in\">"
                        "<draw:text-box><text:p>Boxed</text:p></draw:text-box></draw:frame>after.</text:p>"),
         "<box"},
        {"fields",
         QStringLiteral("<text:p>Page <text:page-number text:select-page=\"current\">1</text:page-number> of "
                        "<text:page-count>1</text:page-count>, by <text:author-name>Ann</text:author-name>.</text:p>"),
         "<field page-number"},
        {"section break",
         QStringLiteral("<text:p>First section.</text:p><text:section text:style-name=\"Columns\" text:name=\"S1\">"
                        "<text:p>Two columns here.</text:p></text:section><text:p>Last.</text:p>"),
         "section columns=2"},
        {"page break",
         QStringLiteral(
             "<text:p>Before the break.</text:p><text:p text:style-name=\"Break\">After the break.</text:p>"),
         "pagebreak"},
        {"line break in a centred paragraph",
         QStringLiteral("<text:p text:style-name=\"Centre\">first line<text:line-break/>second line</text:p>"), "<br>"},
        {"colours", QStringLiteral("<text:p>Plain <text:span text:style-name=\"Red\">red</text:span> plain.</text:p>"),
         "#c00000"},
        {"asian and right-to-left faces",
         QString::fromUtf8("<text:p><text:span text:style-name=\"Scripts\">Latin 日本語 עברית</text:span></text:p>"),
         "complex="},
        {"paragraph style",
         QStringLiteral(
             "<text:p text:style-name=\"Quote\">Quoted in a style of its own.</text:p><text:p>Plain.</text:p>"),
         "style=Quote"},
        {"document title", QStringLiteral("<text:p>Body.</text:p>"), "title: Fixture title", Title},
    };
}

QByteArray constructDocument(const QString& body, int parts)
{
    const QString document = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:draw=\"urn:oasis:names:tc:opendocument:xmlns:drawing:1.0\" "
        "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:meta=\"urn:oasis:names:tc:opendocument:xmlns:meta:1.0\" "
        "xmlns:svg=\"urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0\" office:version=\"1.3\" "
        "office:mimetype=\"application/vnd.oasis.opendocument.text\">\n"
        "%1\n"
        "<office:font-face-decls><style:font-face style:name=\"DejaVu Sans\" svg:font-family=\"'DejaVu Sans'\"/>"
        "<style:font-face style:name=\"DejaVu Serif\" svg:font-family=\"'DejaVu Serif'\"/>"
        "<style:font-face style:name=\"Noto Sans CJK JP\" svg:font-family=\"'Noto Sans CJK JP'\"/>"
        "<style:font-face style:name=\"FreeSerif\" svg:font-family=\"FreeSerif\"/></office:font-face-decls>\n"
        "<office:styles><style:default-style style:family=\"paragraph\"><style:text-properties "
        "style:font-name=\"DejaVu Sans\" fo:font-size=\"11pt\" style:font-name-asian=\"DejaVu Sans\" "
        "style:font-size-asian=\"11pt\" style:font-name-complex=\"DejaVu Sans\" style:font-size-complex=\"11pt\"/>"
        "</style:default-style>"
        "<style:style style:name=\"Quote\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:text-align=\"center\" fo:margin-left=\"0.5in\"/><style:text-properties style:font-name=\"DejaVu Serif\" "
        "fo:font-size=\"13pt\" fo:font-style=\"italic\"/></style:style></office:styles>\n"
        "<office:automatic-styles>"
        "<style:style style:name=\"J\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:text-align=\"justify\"/></style:style>"
        "<style:style style:name=\"Centre\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:text-align=\"center\"/></style:style>"
        "<style:style style:name=\"Break\" style:family=\"paragraph\"><style:paragraph-properties "
        "fo:break-before=\"page\"/></style:style>"
        "<style:style style:name=\"Sup\" style:family=\"text\"><style:text-properties style:text-position=\"super "
        "58%\"/></style:style>"
        "<style:style style:name=\"Sub\" style:family=\"text\"><style:text-properties style:text-position=\"sub "
        "58%\"/></style:style>"
        "<style:style style:name=\"Hi\" style:family=\"text\"><style:text-properties "
        "fo:background-color=\"#ffff00\"/></style:style>"
        "<style:style style:name=\"Caps\" style:family=\"text\"><style:text-properties "
        "fo:text-transform=\"uppercase\"/></style:style>"
        "<style:style style:name=\"SC\" style:family=\"text\"><style:text-properties "
        "fo:font-variant=\"small-caps\"/></style:style>"
        "<style:style style:name=\"Red\" style:family=\"text\"><style:text-properties "
        "fo:color=\"#c00000\"/></style:style>"
        "<style:style style:name=\"Dot\" style:family=\"text\"><style:text-properties "
        "style:text-underline-style=\"dotted\" "
        "style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\"/></style:style>"
        "<style:style style:name=\"Dash\" style:family=\"text\"><style:text-properties "
        "style:text-underline-style=\"dash\" "
        "style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\"/></style:style>"
        "<style:style style:name=\"Dbl\" style:family=\"text\"><style:text-properties "
        "style:text-underline-style=\"solid\" "
        "style:text-underline-type=\"double\" style:text-underline-width=\"auto\" "
        "style:text-underline-color=\"font-color\"/></style:style>"
        "<style:style style:name=\"Wave\" style:family=\"text\"><style:text-properties "
        "style:text-underline-style=\"wave\" "
        "style:text-underline-width=\"auto\" style:text-underline-color=\"font-color\"/></style:style>"
        "<style:style style:name=\"Hid\" style:family=\"text\"><style:text-properties "
        "text:display=\"none\"/></style:style>"
        "<style:style style:name=\"Scripts\" style:family=\"text\"><style:text-properties style:font-name=\"DejaVu "
        "Sans\" "
        "fo:font-size=\"12pt\" style:font-name-asian=\"Noto Sans CJK JP\" style:font-size-asian=\"14pt\" "
        "style:font-name-complex=\"FreeSerif\" style:font-size-complex=\"16pt\"/></style:style>"
        "<style:style style:name=\"Tbl\" style:family=\"table\"><style:table-properties style:width=\"6in\" "
        "table:align=\"left\"/></style:style>"
        "<style:style style:name=\"Col\" style:family=\"table-column\"><style:table-column-properties "
        "style:column-width=\"2in\"/></style:style>"
        "<style:style style:name=\"Cell\" style:family=\"table-cell\"><style:table-cell-properties "
        "fo:border=\"0.5pt solid #000000\" fo:padding=\"0.04in\"/></style:style>"
        "<style:style style:name=\"Pic\" style:family=\"graphic\"><style:graphic-properties style:vertical-pos=\"top\" "
        "style:vertical-rel=\"baseline\"/></style:style>"
        "<style:style style:name=\"Columns\" style:family=\"section\"><style:section-properties>"
        "<style:columns fo:column-count=\"2\" fo:column-gap=\"0.2in\"/></style:section-properties></style:style>"
        "<text:list-style style:name=\"Numbers\">"
        "<text:list-level-style-number text:level=\"1\" style:num-suffix=\".\" style:num-format=\"1\"/>"
        "<text:list-level-style-number text:level=\"2\" style:num-suffix=\")\" style:num-format=\"a\"/>"
        "<text:list-level-style-number text:level=\"3\" style:num-suffix=\".\" style:num-format=\"i\"/>"
        "</text:list-style>"
        "<text:list-style style:name=\"Bullets\">"
        "<text:list-level-style-bullet text:level=\"1\" text:bullet-char=\"•\"/>"
        "<text:list-level-style-bullet text:level=\"2\" text:bullet-char=\"◦\"/></text:list-style>"
        "<style:page-layout style:name=\"Page\"><style:page-layout-properties fo:page-width=\"8.5in\" "
        "fo:page-height=\"11in\" fo:margin-left=\"1in\" fo:margin-right=\"1in\" fo:margin-top=\"1in\" "
        "fo:margin-bottom=\"1in\"/><style:header-style/><style:footer-style/></style:page-layout>"
        "</office:automatic-styles>\n"
        "<office:master-styles><style:master-page style:name=\"Standard\" style:page-layout-name=\"Page\">"
        "%2</style:master-page></office:master-styles>\n"
        "<office:body><office:text>\n%3\n</office:text></office:body></office:document>\n");
    const QString meta =
        parts & Title ? QStringLiteral("<office:meta><dc:title>Fixture title</dc:title></office:meta>") : QString();
    const QString master = parts & HeaderAndFooter ? QStringLiteral(
                                                         "<style:header><text:p>Header text</text:p></style:header>"
                                                         "<style:footer><text:p>Footer text</text:p></style:footer>")
                                                   : QString();
    return document.arg(meta, master, body).toUtf8();
}

QString constructFileName(const char* construct)
{
    return QString::fromLatin1(construct).replace(u' ', u'-');
}

}  // namespace RtfTest
