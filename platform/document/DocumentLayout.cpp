/*
 * Lays out, draws and hit-tests a QTextDocument whose root-frame paragraphs get real line layouts
 * only when something needs them. A treap holds one height per paragraph; heights begin as
 * estimates from font metrics and turn exact when drawing, a query, a small edit or the
 * timer-driven background work reaches the paragraph. Positions are sums over that treap, so
 * correcting one height moves what follows without touching it. Very long paragraphs are cut into
 * pieces with text layouts of their own, and a frame or table is laid out as a whole into a list
 * of drawing steps. Queries go through ready(), which builds the index on first use and refuses to
 * answer while its paragraph count differs from the document's. Because laying out changes
 * heights, callers lay out an item first and read its top afterwards.
 */
#include "platform/document/DocumentLayout.h"

#include <private/qtextengine_p.h>
#include <QElapsedTimer>
#include <QPaintDevice>
#include <QPainter>
#include <QPixmap>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextLayout>
#include <QTextList>
#include <QTextObjectInterface>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <climits>
#include <cmath>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {

// The square of the distance from the point to the nearest point of the
// rectangle; 0 inside it.
qreal squaredDistance(const QRectF& r, const QPointF& p)
{
    // For a normal rectangle at most one of the two differences is positive, and the 0 covers a
    // coordinate within the span. With left 10 and right 20, x = 25 gives max(-15, 5, 0) = 5.
    const qreal dx = std::max({r.left() - p.x(), p.x() - r.right(), qreal(0)});
    const qreal dy = std::max({r.top() - p.y(), p.y() - r.bottom(), qreal(0)});
    return dx * dx + dy * dy;
}

// Lengths in 1/64 pixel, the unit of Qt's text layout, so that sums of
// heights come out exactly as the text layout's own positions.
using Fixed = qint64;
// Doubles as the mark for "no maximum known" in the width calculations, where it is compared with
// ==, and as the unbounded width cells are measured at. It must therefore not be scaled or rounded
// before those tests.
constexpr Fixed kFixedMax = INT_MAX;

Fixed toFixed(qreal value)
{
    // The cast cuts towards zero instead of rounding: 0.99 px is 63.36 units and becomes 63.
    return Fixed(value * 64);
}

qreal toReal(Fixed value)
{
    return qreal(value) / 64;
}

Fixed fixedRound(Fixed value)
{
    // Nearest whole pixel, halves going up: 95 units become 64, while 96 (1.5 px) become 128.
    // Masking with -64 clears the six fraction bits, also for negative values.
    return (value + 32) & -64;
}

Fixed fixedCeil(Fixed value)
{
    // Up to the next whole pixel; a whole one stays as it is: 64 stays 64, 65 becomes 128.
    return (value + 63) & -64;
}

// Products and quotients as the text layout's fixed-point numbers round them.
Fixed fixedMul(Fixed a, Fixed b)
{
    // Signs are taken off first so that negative values round as their positive counterparts do;
    // shifting a negative product right would round it downwards.
    const bool negative = (a < 0) != (b < 0);
    // Both factors carry a scale of 64, so one of them has to be shifted out again; 0x20 is half a
    // unit, for rounding. 1.5 times 1.5 is 96 * 96 = 9216, which gives 144, or 2.25.
    const Fixed product = (std::abs(a) * std::abs(b) + 0x20) >> 6;
    return negative ? -product : product;
}

Fixed fixedDiv(Fixed a, Fixed b)
{
    // The column widths below can divide by a percentage total of 0; the huge result is then
    // clamped there to the space available.
    if (b == 0)
        return INT_MAX;
    const bool negative = (a < 0) != (b < 0);
    // The dividend is scaled up by 64 before dividing so that the quotient is in 1/64 again, and
    // half the divisor rounds it. 1 / 3 is (4096 + 96) / 192 = 21 units.
    const Fixed quotient = ((std::abs(a) << 6) + (std::abs(b) >> 1)) / std::abs(b);
    return negative ? -quotient : quotient;
}

// Lengths in the formats count as pixels at this resolution; a device with another one scales them
// by its logical DPI over this value.
constexpr int kDefaultDpi = 96;

Qt::Alignment visualAlignment(Qt::LayoutDirection direction, Qt::Alignment alignment)
{
    // Turns a logical alignment into one that names real sides. No horizontal flag means the
    // leading side, written here as left.
    if (!(alignment & Qt::AlignHorizontal_Mask))
        alignment |= Qt::AlignLeft;
    // In right-to-left text the exclusive or swaps the left and right flags. The result is marked
    // absolute, since the text layout would otherwise mirror it a second time for the direction.
    // Centred and justified alignments pass through unchanged.
    if (!(alignment & Qt::AlignAbsolute) && (alignment & (Qt::AlignLeft | Qt::AlignRight))) {
        if (direction == Qt::RightToLeft)
            alignment ^= (Qt::AlignLeft | Qt::AlignRight);
        alignment |= Qt::AlignAbsolute;
    }
    return alignment;
}

void fillBackground(QPainter* painter, const QRectF& rect, const QBrush& brush, const QPointF& origin)
{
    // The brush origin is painter state that would leak into later fills, hence the save and
    // restore. Setting it makes a textured brush start at the given point, so the pattern moves
    // with the paragraph when the view scrolls.
    painter->save();
    painter->setBrushOrigin(origin);
    painter->fillRect(rect, brush);
    painter->restore();
}

// ---------------------------------------------------------------------------
// The height index: one entry per paragraph in document order, in a treap
// keyed by position in the sequence, each node holding the sums of its subtree.

class HeightIndex {
public:
    // The nested frames of the root frame use the same entries: the first paragraph of a frame
    // carries the frame's whole height and the frame's other paragraphs carry 0, so that entry
    // numbers stay equal to block numbers.
    struct Entry {
        Fixed height = 0;   // all the vertical space of the paragraph, its leading margin included
        qint32 lead = 0;    // the margin above its text
        // An index into Private::pieced, or -1 for none. The entry owns that slot, so whoever
        // removes the entry has to release it.
        qint32 extra = -1;  // the pieces of a paragraph laid out in pieces
        // False while the height is an estimate. For a paragraph in pieces, true means that the
        // pieces are cut; whether a piece is measured is told by its own flag.
        bool measured = false;
    };

    HeightIndex() { clear(); }

    void clear()
    {
        // Node 0 stands for "no child". Its count and sum stay 0, which lets size(), total() and
        // update() read through a missing child without a test, and lets 0 end the walks.
        m_nodes.assign(1, Node{});
        m_free.clear();
        m_root = 0;
    }
    int size() const { return m_nodes[m_root].count; }
    Fixed total() const { return m_nodes[m_root].sum; }

    void insert(int at, const std::vector<Entry>& entries)
    {
        // Cutting at position `at` leaves the first `at` entries on the left; the new ones go
        // between the halves, so what stood at `at` moves back by the number inserted.
        auto [left, right] = split(m_root, at);
        m_root = merge(merge(left, build(entries)), right);
    }

    template <class Release>
    void erase(int at, int count, Release release)
    {
        // Two cuts single out the entries from `at` to `at + count`. The callback receives the
        // piece slot of each removed entry that has one, because the tree itself does not know who
        // holds the pieces.
        auto [left, rest] = split(m_root, at);
        auto [gone, right] = split(rest, count);
        drop(gone, release);
        m_root = merge(left, right);
    }

    Entry get(int i) const
    {
        // Outside the range the caller gets a default entry, with no height and not measured.
        // Entries come back by value; a change takes effect through set().
        if (i < 0 || i >= size())
            return {};
        int t = m_root;
        for (;;) {
            const Node& n = m_nodes[t];
            // The entries of the left subtree come first, so their count tells whether to go left,
            // stop here, or go right with the index reduced by them and this node.
            const int leftCount = m_nodes[n.left].count;
            if (i < leftCount) {
                t = n.left;
            } else if (i == leftCount) {
                return n.entry;
            } else {
                i -= leftCount + 1;
                t = n.right;
            }
        }
    }

    void set(int i, const Entry& entry)
    {
        // Numbers out of range are ignored. Within it, assign() brings the sums on the path to the
        // root up to date, so total() and prefix() are right straight afterwards.
        if (i >= 0 && i < size())
            assign(m_root, i, entry);
    }

    // Sum of the heights of the entries before i.
    Fixed prefix(int i) const
    {
        // Whenever the walk goes right it adds the left subtree and the node it passes. For
        // heights 10, 20, 30, prefix(2) is 30; 0 gives 0 and anything from size() up gives the
        // total.
        Fixed sum = 0;
        int t = m_root;
        while (t) {
            const Node& n = m_nodes[t];
            const int leftCount = m_nodes[n.left].count;
            if (i <= leftCount) {
                t = n.left;
            } else {
                sum += m_nodes[n.left].sum + n.entry.height;
                i -= leftCount + 1;
                t = n.right;
            }
        }
        return sum;
    }

    // The entry whose span holds the height y (the last one past the end).
    int at(Fixed y) const
    {
        // Walks down by sums, taking off what lies before. Spans are half open: with heights 10,
        // 20, 30, y = 10 belongs to entry 1. A negative y ends at entry 0, as does an empty tree.
        int index = 0;
        int t = m_root;
        while (t) {
            const Node& n = m_nodes[t];
            const Fixed leftSum = m_nodes[n.left].sum;
            if (y < leftSum) {
                t = n.left;
                continue;
            }
            y -= leftSum;
            index += m_nodes[n.left].count;
            // An entry without height cannot satisfy this test, so hidden paragraphs and the later
            // paragraphs of a frame are passed over, except where the final clamp lands on the
            // last entry.
            if (y < n.entry.height)
                return index;
            y -= n.entry.height;
            ++index;
            t = n.right;
        }
        // Past the end the count of entries passed equals size(), which is brought back to the
        // last one.
        return std::max(0, std::min(index, size() - 1));
    }

private:
    struct Node {
        int left = 0;
        int right = 0;
        quint32 priority = 0;
        int count = 0;
        Fixed sum = 0;
        Entry entry;
    };

    void update(int t)
    {
        // Reads just the direct children, so they must be up to date already; callers work from
        // the bottom up.
        Node& n = m_nodes[t];
        n.count = 1 + m_nodes[n.left].count + m_nodes[n.right].count;
        n.sum = n.entry.height + m_nodes[n.left].sum + m_nodes[n.right].sum;
    }

    std::pair<int, int> split(int t, int k)
    {
        // Splits the tree into its first k entries and the rest. The tree passed in is taken apart
        // in the process and its old root must not be used as a whole any more. Nodes are
        // relinked, not created, on the way.
        if (!t)
            return {0, 0};
        const int leftCount = m_nodes[m_nodes[t].left].count;
        // The cut lies in the left subtree: this node goes to the right-hand result and keeps the
        // part of its left subtree behind the cut.
        if (k <= leftCount) {
            auto [a, b] = split(m_nodes[t].left, k);
            m_nodes[t].left = b;
            update(t);
            return {a, t};
        }
        auto [a, b] = split(m_nodes[t].right, k - leftCount - 1);
        m_nodes[t].right = a;
        update(t);
        return {t, b};
    }

    int merge(int a, int b)
    {
        // Joins two trees, where the entries of a come before those of b. The root with the higher
        // priority stays on top, which keeps the tree in heap order by priority and so shallow on
        // average, whatever the order of edits.
        if (!a || !b)
            return a ? a : b;
        if (m_nodes[a].priority > m_nodes[b].priority) {
            m_nodes[a].right = merge(m_nodes[a].right, b);
            update(a);
            return a;
        }
        m_nodes[b].left = merge(a, m_nodes[b].left);
        update(b);
        return b;
    }

    void assign(int t, int i, const Entry& entry)
    {
        // Follows the same path as get(), but recursively, so that the sums are recomputed on the
        // way back up. Writing to an entry without that would leave prefix() and total() with the
        // old height.
        const int leftCount = m_nodes[m_nodes[t].left].count;
        if (i < leftCount)
            assign(m_nodes[t].left, i, entry);
        else if (i == leftCount)
            m_nodes[t].entry = entry;
        else
            assign(m_nodes[t].right, i - leftCount - 1, entry);
        update(t);
    }

    quint32 nextPriority()
    {
        // xorshift: cheap, and good enough to keep the tree balanced.
        m_seed ^= m_seed << 13;
        m_seed ^= m_seed >> 17;
        m_seed ^= m_seed << 5;
        return m_seed;
    }

    int newNode(const Entry& entry)
    {
        int t;
        // Slots freed by drop() are used again first and reset, as they still hold their old
        // links. Growing the vector can move the nodes, which is why the tree links by index and
        // keeps no reference across this call.
        if (!m_free.empty()) {
            t = m_free.back();
            m_free.pop_back();
            m_nodes[t] = Node{};
        } else {
            t = int(m_nodes.size());
            m_nodes.emplace_back();
        }
        m_nodes[t].entry = entry;
        m_nodes[t].priority = nextPriority();
        m_nodes[t].count = 1;
        m_nodes[t].sum = entry.height;
        return t;
    }

    // A treap of the entries in linear time: the right spine on a stack.
    int build(const std::vector<Entry>& entries)
    {
        // The stack holds the right edge of the tree so far, priorities falling from the root
        // down. A new node pops those with a lower priority and takes the last popped as its left
        // child. For priorities 5, 3, 4: 3 hangs right of 5, then 4 takes 3 as its left child and
        // its place under 5. Every node is pushed once and popped at most once.
        std::vector<int> spine;
        for (const Entry& entry : entries) {
            const int t = newNode(entry);
            int last = 0;
            while (!spine.empty() && m_nodes[spine.back()].priority < m_nodes[t].priority) {
                last = spine.back();
                spine.pop_back();
            }
            m_nodes[t].left = last;
            if (!spine.empty())
                m_nodes[spine.back()].right = t;
            spine.push_back(t);
        }
        if (spine.empty())
            return 0;
        // The nodes were linked with their starting count of 1, so counts and sums are worked out
        // in one pass once the shape is final. The bottom of the stack is the root.
        fix(spine.front());
        return spine.front();
    }

    void fix(int t)
    {
        if (!t)
            return;
        fix(m_nodes[t].left);
        fix(m_nodes[t].right);
        update(t);
    }

    template <class Release>
    void drop(int t, Release& release)
    {
        // Children go first; their links are read before the node joins the free list. The slot
        // keeps its old contents until newNode() hands it out again.
        if (!t)
            return;
        drop(m_nodes[t].left, release);
        drop(m_nodes[t].right, release);
        if (m_nodes[t].entry.extra >= 0)
            release(m_nodes[t].entry.extra);
        m_free.push_back(t);
    }

    std::vector<Node> m_nodes;
    std::vector<int> m_free;
    int m_root = 0;
    // Must not be 0: an xorshift generator that reaches 0 stays there, and equal priorities would
    // let the tree degenerate. Being fixed, it gives the same tree shapes for the same sequence of
    // edits.
    quint32 m_seed = 2463534242u;
};

// ---------------------------------------------------------------------------
// Inline pictures (QTextImageFormat): the document's image resources.

class ImageHandler : public QObject, public QTextObjectInterface {
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)
public:
    explicit ImageHandler(QObject* parent) : QObject(parent) {}

    QSizeF intrinsicSize(QTextDocument* doc, int, const QTextFormat& format) override
    {
        const QTextImageFormat image = format.toImageFormat();
        // A size set in the format wins over the picture's own, and each dimension is decided
        // separately, so the picture is loaded here only when one of them is missing.
        const bool hasWidth = image.hasProperty(QTextFormat::ImageWidth);
        const bool hasHeight = image.hasProperty(QTextFormat::ImageHeight);
        const int width = qRound(image.width());
        const int height = qRound(image.height());
        QSize size(width, height);
        QPixmap pixmap;
        // The missing side follows from the given one by the picture's proportions: a width of 200
        // for a 400 by 100 picture gives a height of 50. With neither set, the picture's size in
        // device-independent pixels counts. A picture that cannot be loaded leaves the missing
        // side at 0.
        if (!hasWidth || !hasHeight) {
            pixmap = pixmapFor(doc, image);
            const int pixmapWidth = int(pixmap.width() / pixmap.devicePixelRatio());
            const int pixmapHeight = int(pixmap.height() / pixmap.devicePixelRatio());
            if (!hasWidth)
                size.setWidth(!hasHeight || pixmapHeight == 0 ? pixmapWidth
                                                              : qRound(height * (pixmapWidth / qreal(pixmapHeight))));
            if (!hasHeight)
                size.setHeight(!hasWidth || pixmapWidth == 0 ? pixmapHeight
                                                             : qRound(width * (pixmapHeight / qreal(pixmapWidth))));
        }
        qreal scale = 1.0;
        // Sizes are meant for 96 DPI, so at 192 DPI the picture takes twice the room. The scaling
        // applies just to a picture that loads; it is fetched here if both sides were given and it
        // was not needed before.
        if (const QPaintDevice* device = doc->documentLayout()->paintDevice()) {
            if (pixmap.isNull())
                pixmap = pixmapFor(doc, image);
            if (!pixmap.isNull())
                scale = qreal(device->logicalDpiY()) / qreal(kDefaultDpi);
        }
        return QSizeF(size) * scale;
    }

    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* doc, int, const QTextFormat& format) override
    {
        // The whole picture is stretched into the rectangle the text layout reserved, which
        // intrinsicSize() decided. A picture that does not load leaves the space blank.
        const QPixmap pixmap = pixmapFor(doc, format.toImageFormat());
        if (!pixmap.isNull())
            painter->drawPixmap(rect, pixmap, pixmap.rect());
    }

private:
    static QPixmap pixmapFor(QTextDocument* doc, const QTextImageFormat& format)
    {
        QString name = format.name();
        // A resource path such as ":/a.png" is not a URL with a scheme; "qrc:/a.png" is the form
        // under which a QUrl names the same resource.
        if (name.startsWith(QLatin1String(":/")))
            name.prepend(QLatin1String("qrc"));
        const QVariant data = doc->resource(QTextDocument::ImageResource, QUrl(name));
        QPixmap pixmap;
        // The resource can arrive decoded, as a pixmap or image, or as the encoded bytes of a
        // file. Whatever else comes gives a null pixmap, which the callers test for.
        if (data.userType() == QMetaType::QPixmap || data.userType() == QMetaType::QImage)
            pixmap = qvariant_cast<QPixmap>(data);
        else if (data.userType() == QMetaType::QByteArray)
            pixmap.loadFromData(data.toByteArray());
        return pixmap;
    }
};

// ---------------------------------------------------------------------------

struct Piece {
    // Counted in characters from the start of the paragraph. The pieces follow one another without
    // gap or overlap, so a piece's start plus its length is the next one's start; editPieces()
    // restores this after an edit.
    int start = 0;
    int length = 0;
    Fixed height = 0;
    int lines = 1;
    bool exact = false;                   // height and lines measured, not estimated
    std::unique_ptr<QTextLayout> layout;  // null until laid out, or again once measured in the background
};

// The pieces of one long paragraph, in text order. When `length` differs from the length of the
// paragraph's text, the pieces are out of date and are cut again the next time the paragraph is
// measured.
struct PiecedBlock {
    std::vector<Piece> pieces;
    int length = 0;  // of the text the pieces cover

    // Adds measured and estimated pieces alike, so the result gets more exact as pieces are laid
    // out.
    Fixed height() const
    {
        Fixed sum = 0;
        for (const Piece& piece : pieces)
            sum += piece.height;
        return sum;
    }
    int lines() const
    {
        int sum = 0;
        for (const Piece& piece : pieces)
            sum += piece.lines;
        return sum;
    }
    int pieceAt(int offset) const
    {
        // The first piece that starts after the offset is one past the piece wanted. With starts
        // 0, 1000, 2000, offset 1000 finds piece 1. Offsets past the end give the last piece.
        // Without pieces the result is still 0, so callers check for that first.
        auto it = std::upper_bound(pieces.begin(), pieces.end(), offset,
                                   [](int value, const Piece& piece) { return value < piece.start; });
        return std::max(0, int(it - pieces.begin()) - 1);
    }
};

// One step of drawing a frame, in the frame's coordinates.
struct FrameOp {
    // Mark: where a nested frame stands in the flow of its cell or frame,
    // for hit testing; origin and size are the frame's.
    enum Kind { Block, Fill, Mark };
    // The order of the steps is the order of painting, and for the items of one cell or frame also
    // their order in the text.
    Kind kind = Block;
    QRectF rect;  // Fill: what is filled; Block: the cell or frame the paragraph lies in
    QBrush brush;
    QTextBlock block;
    // For a paragraph, the point its lines are placed from; for a Mark, the top left corner of the
    // frame. Like the rectangle, it is shifted once for each level of nesting as the inner result
    // is taken into the outer one.
    QPointF origin;
    QTextTable* table = nullptr;  // the innermost table of a paragraph in a cell
    int row = -1;
    int column = -1;
    bool afterTable = false;            // an empty paragraph hidden in the corner of a table: never drawn selected
    const QTextFrame* frame = nullptr;  // Mark
    QSizeF size;                        // Mark
};

// The finished layout of a frame that lies directly in the root frame, coordinates counted from
// its own top left corner. Moving the frame up or down in the document therefore leaves it valid.
// After an edit that touches the frame, laidOut is cleared and the next use lays it out again.
struct FrameBox {
    bool laidOut = false;
    Fixed height = 0;
    qreal width = 0;
    qreal x = 0;  // from the left of the root frame's contents
    std::vector<FrameOp> ops;
    std::unordered_map<int, size_t> blockOps;              // block fragment index -> its op
    std::unordered_map<const QTextFrame*, QRectF> frames;  // nested frames
    std::vector<qreal> rowPositions;                       // of a table
    std::vector<qreal> columnPositions;
};

// What laying out the contents of a cell or frame yields: the height used, and the widths from
// which a table works out its columns. The maximum stays at kFixedMax as long as nothing has set
// one.
struct FlowResult {
    Fixed y = 0;
    Fixed minimumWidth = 0;
    Fixed maximumWidth = kFixedMax;
    Fixed contentsWidth = 0;
};

// One frame laid out but not yet placed. Its parent shifts the steps and the nested rectangles by
// the frame's position; ensureFrame() moves them into a FrameBox when the parent is the root
// frame.
struct FrameResult {
    Fixed height = 0;
    Fixed width = 0;
    Fixed minimumWidth = 0;
    Fixed maximumWidth = kFixedMax;
    std::vector<FrameOp> ops;
    std::unordered_map<const QTextFrame*, QRectF> frames;
    std::vector<qreal> rowPositions;
    std::vector<qreal> columnPositions;
};

bool isEmptyBlockBeforeTable(const QTextBlock& block, const QTextFrame* next)
{
    // A length of 1 is a paragraph with nothing but its separator. Such a paragraph directly
    // before a table takes no height, unless its format carries a background or a page break
    // policy, which give it something to show.
    const QTextBlockFormat format = block.blockFormat();
    return next && qobject_cast<const QTextTable*>(next) && block.length() == 1 &&
           !format.hasProperty(QTextFormat::PageBreakPolicy) && !format.hasProperty(QTextFormat::BackgroundBrush) &&
           next->firstPosition() == block.position() + 1;
}

bool isEmptyBlockAfterTable(const QTextBlock& block, const QTextFrame* previous)
{
    // The counterpart behind a table. The caller passes the frame that precedes the paragraph, or
    // null, and here the paragraph's own format makes no difference.
    return previous && qobject_cast<const QTextTable*>(previous) && block.length() == 1 &&
           previous->lastPosition() == block.position() - 1;
}

}  // namespace

// ---------------------------------------------------------------------------

struct DocumentLayout::Private {
    // The layout object owns this structure, and the document is the one that the layout was made
    // for; both are plain pointers that must not outlive them.
    DocumentLayout* q;
    QTextDocument* doc;
    // One entry for each paragraph of the document, those inside frames included, so a block
    // number is also an entry number.
    HeightIndex index;
    bool valid = false;
    // The contents width the entries were made for. Estimates and measures both depend on it, so a
    // different width throws the whole index away.
    Fixed builtWidth = -1;
    // Slots that HeightIndex::Entry::extra refers to. They are emptied and reused but not shifted,
    // so the numbers stay good; the pointers keep a PiecedBlock in place when the vector grows.
    std::vector<std::unique_ptr<PiecedBlock>> pieced;
    std::vector<int> freePieced;
    // The frames directly in the root frame. The binary searches below need them in document order
    // and not overlapping.
    QList<QTextFrame*> topFrames;
    // Layouts by frame. A reference to an element survives the insertion of others, which lets
    // ensureFrame() hand one out. changed() drops the entries of frames that are gone before their
    // pointers could be used.
    std::unordered_map<const QTextFrame*, FrameBox> boxes;
    Fixed widest = 0;  // of the lines laid out, for a document that does not wrap
    int cursorWidth = 1;
    // Gathers the height changes of one pass into a single size report, sent when control returns
    // to the event loop.
    QBasicTimer sizeTimer;
    QSizeF reportedSize;
    // Set when drawing has replaced an estimate, so that what was painted or kept outside the clip
    // may now be in the wrong place. draw() turns it into one update request.
    bool repaintAll = false;
    // Set while a table is laid out again because it does not fit.
    bool wrapAnywhere = false;

    // The background work: the root-frame items from paragraph aheadFrom up
    // to aheadTo may still carry estimates.
    QBasicTimer aheadTimer;
    int aheadFrom = 0;
    int aheadTo = 0;
    Fixed anchor = 0;       // the height shown at the top of the view
    Fixed anchorShift = 0;  // how far this slice of the background work moved it
    // A line count changed since the size was last reported: what shows line
    // numbers follows the size.
    mutable bool linesChanged = false;

    // The root frame, from its format.
    Fixed rootLeft = 0;
    Fixed rootTop = 0;
    Fixed rootBottom = 0;
    Fixed rootRight = 0;
    Fixed contentWidth = 0;

    explicit Private(DocumentLayout* layout, QTextDocument* document) : q(layout), doc(document) {}

    // Without a page size there is no width to lay out for, so queries get empty answers until one
    // is set.
    bool hasPage() const { return !doc->pageSize().isNull(); }

    // Whether there is a layout to answer from. A query may come while the
    // document is inside an edit it has not announced yet (the cursor asks
    // for lines while Qt replaces the text); the index then still describes
    // the document before the edit, and the announcement brings it up to date.
    bool ready()
    {
        if (!hasPage())
            return false;
        // The order counts: the estimates need the contents width and the list of top-level
        // frames, so both are brought up to date before the index is built.
        if (!valid) {
            refreshMetrics();
            topFrames = doc->rootFrame()->childFrames();
            rebuild();
        }
        // The block count is the sign of an unannounced edit: when it differs, entry numbers no
        // longer match block numbers and any answer would belong to the wrong paragraph.
        return index.size() == doc->blockCount();
    }

    // Lays out a paragraph's lines while the index lags behind an edit, so
    // that the cursor can move by lines; its place is not known yet.
    QRectF layoutInEdit(const QTextBlock& block)
    {
        // Frames and very long paragraphs are turned down, because their layout goes through the
        // index that cannot be trusted at this moment.
        if (!hasPage() || !doc->rootFrame()->childFrames().isEmpty() ||
            block.length() > DocumentLayout::PiecedBlockLength)
            return QRectF();
        refreshMetrics();
        QTextLayout* layout = block.layout();
        // Lines already there are kept, so repeated questions during the edit cost nothing more.
        // changed() clears them when the edit is announced.
        if (layout->lineCount() == 0)
            layoutLines(layout, block, block.blockFormat(), contentWidth);
        return QRectF(QPointF(toReal(rootLeft), 0), layout->boundingRect().size());
    }

    qreal scale() const
    {
        // No paint device, or one at the default resolution, means a factor of 1; 192 DPI gives 2.
        const QPaintDevice* device = q->paintDevice();
        return device && device->logicalDpiY() != kDefaultDpi ? qreal(device->logicalDpiY()) / kDefaultDpi : 1.0;
    }

    void refreshMetrics()
    {
        const QTextFrameFormat format = doc->rootFrame()->frameFormat();
        const Fixed border = toFixed(format.border());
        const Fixed padding = toFixed(format.padding());
        rootLeft = toFixed(format.leftMargin()) + border + padding;
        rootRight = toFixed(format.rightMargin()) + border + padding;
        rootTop = toFixed(format.topMargin()) + border + padding;
        rootBottom = toFixed(format.bottomMargin()) + border + padding;
        // A page width below zero, which optionFor() reads as "do not wrap", counts as 0 here. The
        // contents width can then come out negative; metrics() and size() allow for that.
        const qreal page = std::max(qreal(0), doc->pageSize().width());
        const Fixed width = toFixed(format.width().value(page));
        contentWidth = width - rootLeft - rootRight;
    }

    // --- the structure of the root frame ---------------------------------

    // The frame of the root frame that holds a position, or null.
    QTextFrame* topFrameAt(int position) const
    {
        // The search finds the first frame that ends at or behind the position; the frame holds
        // the position if it also starts no later. Between two frames the second test fails and
        // the answer is null.
        auto it = std::lower_bound(topFrames.begin(), topFrames.end(), position,
                                   [](const QTextFrame* frame, int value) { return frame->lastPosition() < value; });
        if (it == topFrames.end() || (*it)->firstPosition() > position)
            return nullptr;
        return *it;
    }
    QTextFrame* topFrameAfter(int position) const
    {
        // Here the search goes by the start: the first frame that begins at or behind the
        // position, or null when none follows.
        auto it = std::lower_bound(topFrames.begin(), topFrames.end(), position,
                                   [](const QTextFrame* frame, int value) { return frame->firstPosition() < value; });
        return it == topFrames.end() ? nullptr : *it;
    }
    QTextFrame* topFrameEndingBefore(int position) const
    {
        QTextFrame* frame = topFrameAt(position - 1);
        return frame && frame->lastPosition() == position - 1 ? frame : nullptr;
    }

    // --- estimates ---------------------------------------------------------

    // What an estimate needs, found once for a batch of paragraphs.
    struct Metrics {
        // Looking up font metrics for each paragraph would dominate the building of a large index,
        // so the values are passed along.
        Fixed line = 0;
        qreal averageWidth = 0;
        bool wraps = true;
    };
    Metrics metrics() const
    {
        const QFontMetricsF font(doc->defaultFont(), q->paintDevice());
        Metrics m;
        // Rounded up to whole pixels as layoutLines() rounds a natural line, so that an estimate
        // for plain text in the default font can come out equal to the measure.
        m.line = toFixed(std::ceil(font.ascent() + font.descent() + std::max(qreal(0), font.leading())));
        m.averageWidth = font.averageCharWidth();
        // With a contents width of 0 or less the division in linesEstimate() would make no sense,
        // so such a document is estimated as if it did not wrap.
        m.wraps = doc->defaultTextOption().wrapMode() != QTextOption::NoWrap && contentWidth > 0;
        return m;
    }

    Fixed lineHeightEstimate() const { return metrics().line; }

    int linesEstimate(int characters, const Metrics& m) const
    {
        if (!m.wraps)
            return 1;
        // The width of the text at the average character width, over the width of the contents:
        // 250 characters of 8 px in 800 px are 2.5, so 3 lines. An empty paragraph still counts
        // one.
        return std::max(1, int(std::ceil(characters * m.averageWidth / toReal(contentWidth))));
    }
    int linesEstimate(int characters) const { return linesEstimate(characters, metrics()); }

    Fixed frameEstimate(const QTextFrame* frame) const
    {
        const Fixed line = lineHeightEstimate();
        // A table counts one line and 4 px for each row, plus 4 px: three rows with 16 px lines
        // make 64 px. Other frames count one line for each paragraph, without regard to wrapping.
        if (const auto* table = qobject_cast<const QTextTable*>(frame))
            return table->rows() * (line + toFixed(4)) + toFixed(4);
        const int blocks =
            doc->findBlock(frame->lastPosition()).blockNumber() - doc->findBlock(frame->firstPosition()).blockNumber();
        return (blocks + 1) * line;
    }

    // The margin above a paragraph of the root frame: the larger of its top
    // margin and the bottom margin of the paragraph before, none after a frame.
    Fixed leadBefore(const QTextBlock& block, bool hiddenBeforeTable = false) const
    {
        const QTextBlock previous = block.previous();
        qreal previousBottom = 0;
        // A paragraph inside a frame does not hand down its bottom margin. For the first paragraph
        // of the document, or one behind a frame, the result is 0, except for an empty paragraph
        // hidden before a table, which keeps its own top margin.
        if (previous.isValid() && !topFrameAt(previous.position()))
            previousBottom = previous.blockFormat().bottomMargin();
        else if (!hiddenBeforeTable)
            return 0;
        qreal margin = std::max(block.blockFormat().topMargin(), previousBottom);
        // Just positive margins are scaled to the device; a negative one is taken as it stands.
        // estimates() and layoutFlow() follow the same rule, and the three must agree or a
        // paragraph would jump when it is measured.
        if (margin > 0)
            margin *= scale();
        return toFixed(margin);
    }

    // Estimates for the paragraphs from `first` to `last`, the margins of
    // each read once for each block format.
    std::vector<HeightIndex::Entry> estimates(const QTextBlock& first, const QTextBlock& last, const Metrics& m,
                                              size_t expected) const
    {
        std::vector<HeightIndex::Entry> entries;
        entries.reserve(expected);
        int formatIndex = -1;
        qreal top = 0;
        qreal bottom = 0;
        qreal previousBottom = 0;
        bool previousIsBlock = false;
        const QTextBlock before = first.previous();
        // The paragraph before the range decides the margin of the first one in it, so a partial
        // update after an edit gives the same result as a full build.
        if (before.isValid() && !topFrameAt(before.position())) {
            previousBottom = before.blockFormat().bottomMargin();
            previousIsBlock = true;
        }
        const qreal sc = scale();
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            // Paragraphs in a frame go through estimate(), which puts the frame's height on its
            // first one. Clearing previousIsBlock makes the paragraph behind the frame start
            // without a margin.
            if (!topFrames.isEmpty() && topFrameAt(block.position())) {
                entries.push_back(estimate(block, m));
                previousIsBlock = false;
                setLines(block, 1);
            } else {
                // Neighbouring paragraphs mostly share a format, so comparing the index saves
                // reading the format again.
                if (block.blockFormatIndex() != formatIndex) {
                    formatIndex = block.blockFormatIndex();
                    const QTextBlockFormat format = block.blockFormat();
                    top = format.topMargin();
                    bottom = format.bottomMargin();
                }
                HeightIndex::Entry entry;
                if (previousIsBlock) {
                    const qreal margin = std::max(top, previousBottom);
                    entry.lead = qint32(toFixed(margin > 0 ? margin * sc : margin));
                }
                // The length of a block counts its separator, which takes no width.
                const int lines = linesEstimate(block.length() - 1, m);
                entry.height = entry.lead + lines * m.line;
                entries.push_back(entry);
                previousBottom = bottom;
                previousIsBlock = true;
                setLines(block, lines);
            }
            if (block == last)
                break;
        }
        return entries;
    }

    HeightIndex::Entry estimate(const QTextBlock& block, const Metrics& m) const
    {
        HeightIndex::Entry entry;
        if (QTextFrame* frame = topFrameAt(block.position())) {
            // The later paragraphs of a frame are marked as measured at height 0: the first one
            // stands for them, and nothing has to visit them.
            entry.measured = block.position() != frame->firstPosition();
            if (!entry.measured) {
                auto it = boxes.find(frame);
                // A layout that is still good gives the real height, so an entry rebuilt around an
                // untouched frame does not fall back to an estimate.
                entry.measured = it != boxes.end() && it->second.laidOut;
                entry.height = entry.measured ? it->second.height : frameEstimate(frame);
            }
            return entry;
        }
        entry.lead = qint32(leadBefore(block));
        entry.height = entry.lead + linesEstimate(block.length() - 1, m) * m.line;
        return entry;
    }

    // The block tree counts the displayed lines of each paragraph, exact or
    // estimated, and answers line numbers from them.
    void setLines(const QTextBlock& block, int lines) const
    {
        // The comparison matters: linesChanged makes reportSize() send its signal even for an
        // unchanged size, so it should be raised by real changes alone.
        if (block.lineCount() == lines)
            return;
        // QTextBlock is a handle to the document's data; setting the count on a copy reaches the
        // same paragraph and gets round the const reference.
        QTextBlock(block).setLineCount(lines);
        linesChanged = true;
    }

    void rebuild()
    {
        index.clear();
        pieced.clear();
        freePieced.clear();
        // This has to come before the estimates are made, because they take the height of a frame
        // whose layout still counts as good.
        for (auto& [frame, box] : boxes)
            box.laidOut = false;
        widest = 0;
        index.insert(0, estimates(doc->begin(), doc->lastBlock(), metrics(), size_t(doc->blockCount())));
        valid = true;
        builtWidth = contentWidth;
        repaintAll = true;
        // The old range refers to numbers of the index just thrown away, so it is cleared before
        // the whole document is queued.
        aheadFrom = aheadTo = 0;
        pendAhead(0, index.size());
    }

    void releasePieces(int extra)
    {
        // The slot is emptied at once, which frees the text layouts of the pieces; its number goes
        // on the list for newPieces() to hand out again.
        pieced[size_t(extra)].reset();
        freePieced.push_back(extra);
    }

    int newPieces()
    {
        if (!freePieced.empty()) {
            const int slot = freePieced.back();
            freePieced.pop_back();
            pieced[size_t(slot)] = std::make_unique<PiecedBlock>();
            return slot;
        }
        pieced.push_back(std::make_unique<PiecedBlock>());
        return int(pieced.size()) - 1;
    }

    // --- paragraphs --------------------------------------------------------

    qreal blockIndent(const QTextBlockFormat& format) const
    {
        // The paragraph's own indent and that of its list add up, in steps of the document's
        // indent width. A paragraph at level 1 in a list at level 1 is moved 80 px for a step of
        // 40 px at 96 DPI.
        qreal indent = format.indent();
        if (const QTextObject* object = doc->objectForFormat(format))
            indent += object->format().toListFormat().indent();
        if (qIsNull(indent))
            return 0;
        return indent * scale() * doc->indentWidth();
    }

    QTextOption optionFor(const QTextBlock& block, const QTextBlockFormat& format) const
    {
        QTextOption option = doc->defaultTextOption();
        // Set during the second attempt at a table that was too wide: words may then break
        // anywhere, which lets the columns become narrower than their longest word.
        if (wrapAnywhere && option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere)
            option.setWrapMode(QTextOption::WrapAnywhere);
        const Qt::LayoutDirection direction = block.textDirection();
        option.setTextDirection(direction);
        option.setTabs(format.tabPositions());
        Qt::Alignment alignment = doc->defaultTextOption().alignment();
        if (format.hasProperty(QTextFormat::BlockAlignment))
            alignment = format.alignment();
        // Text direction and alignment are settled together: the alignment has to be absolute by
        // the time the layout gets it, with the direction already taken into account.
        option.setAlignment(visualAlignment(direction, alignment));
        // Manual wrapping breaks just at explicit line separators. This comes last because it
        // overrides the wrap mode chosen above.
        if (format.nonBreakableLines() || doc->pageSize().width() < 0)
            option.setWrapMode(QTextOption::ManualWrap);
        return option;
    }

    struct Margins {
        Fixed left;
        Fixed right;
    };
    Margins marginsFor(const QTextBlock& block, const QTextBlockFormat& format) const
    {
        const Fixed indent = toFixed(blockIndent(format));
        Fixed extra = 0;
        // When separators are shown, the return arrow drawn behind the text needs room, so its
        // width is kept free on the trailing side.
        if (doc->defaultTextOption().flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
            extra = toFixed(QFontMetricsF(block.charFormat().font()).horizontalAdvance(QChar(0x21B5)));
        // The indent belongs to the leading side and the arrow to the trailing one, so both change
        // places for right-to-left text.
        const bool rtl = block.textDirection() == Qt::RightToLeft;
        return {toFixed(format.leftMargin()) + (rtl ? extra : indent),
                toFixed(format.rightMargin()) + (rtl ? indent : extra)};
    }

    // Lays out the lines of a text layout `width` wide (the contents width of
    // what holds it), lines placed from the layout's origin; returns the
    // height of its text.
    Fixed layoutLines(QTextLayout* layout, const QTextBlock& block, const QTextBlockFormat& format, Fixed width,
                      FlowResult* flow = nullptr, bool firstLineIndent = true) const
    {
        QTextOption option = optionFor(block, format);
        layout->setTextOption(option);
        // Read once before the loop, because the wrap mode in `option` is changed while lines are
        // made and could no longer answer this question.
        const bool wordOrAnywhere = option.wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere;
        const Qt::LayoutDirection direction = block.textDirection();
        const Margins margins = marginsFor(block, format);
        const Fixed left0 = margins.left;
        const Fixed right0 = width - margins.right;
        const qreal lineScale = scale();

        Fixed y = 0;
        Fixed bottom = 0;
        // Pieces behind the first continue a paragraph, so they are laid out without the
        // first-line indent.
        bool first = firstLineIndent;
        layout->beginLayout();
        for (;;) {
            QTextLine line = layout->createLine();
            if (!line.isValid())
                break;
            line.setLeadingIncluded(true);
            Fixed left = left0;
            Fixed right = right0;
            if (first) {
                const Fixed indent = toFixed(format.textIndent());
                if (direction == Qt::LeftToRight)
                    left += indent;
                else
                    right -= indent;
                first = false;
            }
            // The width has to be set before natural width, height or position are asked for,
            // since setting it is what fills the line with text.
            line.setLineWidth(toReal(right - left));
            if (toFixed(line.naturalTextWidth()) > right - left) {
                // A word wider than the line: the line takes the word.
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WrapAnywhere);
                    layout->setTextOption(option);
                }
                line.setLineWidth(std::max(line.naturalTextWidth(), toReal(right - left)));
                if (wordOrAnywhere) {
                    option.setWrapMode(QTextOption::WordWrap);
                    layout->setTextOption(option);
                }
            }

            const qreal raw = std::ceil(line.ascent() + line.descent() + line.leading());
            // The line is rounded up to whole pixels before the format's line height rule is
            // applied, which keeps the following lines on whole pixels when the rule leaves the
            // height alone.
            const Fixed lineHeight = toFixed(format.lineHeight(raw, lineScale));
            const Fixed lineBottom = toFixed(format.lineHeight(line.height(), lineScale));
            Fixed adjustment = 0;
            // Moves the text within a line whose height the format decides. A fixed height puts
            // the baseline at four fifths of it: with 20 px and an ascent of 12 px the adjustment
            // is 12 - 16 = -4, and the line is placed 4 px lower. A minimum height leaves the
            // spare room above the text.
            if (format.lineHeightType() == QTextBlockFormat::FixedHeight)
                adjustment = toFixed(line.ascent() + std::max(line.leading(), qreal(0))) - (lineHeight * 4) / 5;
            else if (format.lineHeightType() == QTextBlockFormat::MinimumHeight)
                adjustment = toFixed(line.height()) - lineHeight;

            line.setPosition(QPointF(toReal(left), toReal(y - adjustment)));
            bottom = y + lineBottom;
            y += lineHeight;
            if (flow)
                flow->contentsWidth =
                    std::max(flow->contentsWidth, toFixed(line.x() + line.naturalTextWidth()) + margins.right);
        }
        // A line can reach lower than the distance to the next one; the height returned has to
        // hold the lowest bottom seen last.
        y = std::max(y, bottom);
        layout->endLayout();
        if (flow) {
            const Fixed both = margins.left + margins.right;
            // The layout's own widths know nothing of margins and indents, which are added here so
            // that a column is wide enough for them too.
            flow->minimumWidth = std::max(flow->minimumWidth, toFixed(layout->minimumWidth()) + both);
            const Fixed maximum = toFixed(layout->maximumWidth()) + both;
            // The first paragraph with a known maximum replaces the kFixedMax mark; from then on
            // the larger value counts.
            if (maximum > 0)
                flow->maximumWidth = flow->maximumWidth == kFixedMax ? maximum : std::max(flow->maximumWidth, maximum);
        }
        return y;
    }

    // --- pieces of a long paragraph -----------------------------------------

    // Where the piece after `from` should start: about PieceLength on, after a
    // space when there is one near, never inside a surrogate pair.
    int pieceEnd(const QString& text, int from) const
    {
        // The loop looks back over at most 256 characters for a space and cuts behind it.
        // PieceLength has to be at least 256, since otherwise the cut could fall at or before
        // `from` and the caller would not get any further.
        int end = from + DocumentLayout::PieceLength;
        if (end >= text.size())
            return int(text.size());
        for (int i = end; i > end - 256; --i) {
            if (text.at(i - 1).isSpace())
                return i;
        }
        // A low surrogate at the cut belongs to the character before it, so the cut moves one on
        // to keep the pair in one piece.
        if (text.at(end).isLowSurrogate())
            ++end;
        return end;
    }

    void buildPieces(PiecedBlock& blockPieces, const QTextBlock& block, const QString& text) const
    {
        // The old pieces are set aside rather than dropped, because their heights serve as
        // estimates for the new ones, matched by number and not by text.
        std::vector<Piece> old = std::move(blockPieces.pieces);
        blockPieces.pieces.clear();
        const Metrics m = metrics();
        for (int start = 0; start < text.size();) {
            const int end = pieceEnd(text, start);
            Piece piece;
            piece.start = start;
            piece.length = end - start;
            const size_t k = blockPieces.pieces.size();
            if (k < old.size()) {
                // Keeps what an earlier layout found, so the view stays put;
                // it stands as an estimate, the pieces being cut anew.
                piece.lines = old[k].lines;
                piece.height = old[k].height;
            } else {
                // Pieces beyond the old number are estimated from their length. New pieces start
                // without lines and with exact unset, so drawing or the background work measures
                // them.
                piece.lines = linesEstimate(piece.length, m);
                piece.height = piece.lines * m.line;
            }
            blockPieces.pieces.push_back(std::move(piece));
            start = end;
        }
        blockPieces.length = int(text.size());
        (void)block;
    }

    // Follows an edit inside a pieced paragraph: only the pieces it touches change.
    void editPieces(PiecedBlock& blockPieces, int offset, int removed, int added) const
    {
        auto& pieces = blockPieces.pieces;
        if (pieces.empty())
            return;
        const int first = blockPieces.pieceAt(offset);
        // With nothing removed the maximum keeps this at the offset itself, so a plain insertion
        // touches one piece. Removing 10 characters at offset 100 looks at offset 109, the last
        // one that goes.
        const int last = blockPieces.pieceAt(std::max(offset, offset + removed - 1));
        // The pieces touched are merged into this first one. The reference stays good through the
        // erase below, which affects just the elements behind it.
        Piece& head = pieces[size_t(first)];
        int length = 0;
        for (int i = first; i <= last; ++i)
            length += pieces[size_t(i)].length;
        // Two pieces of 900 and 1000 characters with 50 removed and 10 added leave one of 1860.
        head.length = length - removed + added;
        head.layout.reset();
        head.exact = false;
        // The sum of the old heights stays as the estimate, so the paragraphs below hardly move
        // before the piece is laid out again.
        for (int i = first + 1; i <= last; ++i)
            head.height += pieces[size_t(i)].height, head.lines += pieces[size_t(i)].lines;
        pieces.erase(pieces.begin() + first + 1, pieces.begin() + last + 1);
        blockPieces.length += added - removed;
        // Restores the rule that each piece starts where the one before ends.
        int start = head.start;
        for (size_t i = size_t(first); i < pieces.size(); ++i) {
            pieces[i].start = start;
            start += pieces[i].length;
        }
        // A piece emptied by the edit is removed. One that has grown past twice the usual length
        // would make each keystroke in it expensive; the length of -1 cannot match the paragraph,
        // which makes measureRootBlock() cut everything anew.
        if (head.length <= 0)
            pieces.erase(pieces.begin() + first);
        else if (head.length > 2 * DocumentLayout::PieceLength)
            blockPieces.length = -1;  // cut into pieces afresh when next laid out
    }

    // The text of a piece, read out of the document without a copy of the
    // rest of its paragraph (which may hold millions of characters).
    QString pieceText(const QTextBlock& block, const Piece& piece) const
    {
        QTextCursor cursor(doc);
        cursor.setPosition(block.position() + piece.start);
        cursor.setPosition(block.position() + piece.start + piece.length, QTextCursor::KeepAnchor);
        return cursor.selectedText();
    }

    void layoutPiece(const QTextBlock& block, const QTextBlockFormat& format, Piece& piece) const
    {
        auto layout = std::make_unique<QTextLayout>(pieceText(block, piece), doc->defaultFont(), q->paintDevice());
        QList<QTextLayout::FormatRange> formats;
        // The format ranges of the paragraph are cut to the piece and counted from its start. For
        // a piece from 1000 to 1500, a fragment from 900 to 1200 becomes 200 characters at offset
        // 0.
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = fragment.position() - block.position();
            const int from = std::max(start, piece.start);
            const int to = std::min(start + fragment.length(), piece.start + piece.length);
            if (from < to)
                formats.append({from - piece.start, to - from, fragment.charFormat()});
        }
        layout->setFormats(formats);
        // The text layout then keeps its lines but not the full shaping data, which is worked out
        // again for drawing; many pieces may be held at the same time.
        layout->setCacheEnabled(false);
        // The first-line indent goes just to the piece that begins the paragraph. Height and line
        // count stay valid when the layout is dropped later.
        piece.height = layoutLines(layout.get(), block, format, contentWidth, nullptr, piece.start == 0);
        piece.lines = layout->lineCount();
        piece.exact = true;
        piece.layout = std::move(layout);
    }

    // Whether a paragraph can be measured in a text layout of its own, made
    // for the measure and dropped after it, with the same lines as its own
    // text layout would have: then the document keeps no lines for it. Not
    // for inline objects (only the document's own layout sizes them), nor
    // where the text engine splits a paragraph's text otherwise than by its
    // formats (capitalisation; format runs past the engine's longest item).
    struct Apart {
        QString text;
        QFont font;
        QList<QTextLayout::FormatRange> formats;
    };
    bool measurableApart(const QTextBlock& block, Apart* apart) const
    {
        constexpr int kLongestItem = 4096;
        if (doc->defaultTextOption().flags() &
            (QTextOption::ShowLineAndParagraphSeparators | QTextOption::ShowDocumentTerminator))
            return false;
        apart->text = block.text();
        if (apart->text.isEmpty()) {
            // An empty line takes the height of the paragraph's own font.
            apart->font = block.charFormat().font();
            return true;
        }
        if (apart->text.contains(QChar::ObjectReplacementCharacter))
            return false;
        int lastIndex = -1;
        for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // Neighbouring fragments can share one format; joining them keeps a uniformly
            // formatted paragraph at a single range, which matters for the tests on the number of
            // ranges below.
            if (fragment.charFormatIndex() == lastIndex) {
                apart->formats.last().length += fragment.length();
                continue;
            }
            lastIndex = fragment.charFormatIndex();
            const QTextCharFormat format = fragment.charFormat();
            if (format.hasProperty(QTextFormat::FontCapitalization))
                return false;
            apart->formats.append({fragment.position() - block.position(), fragment.length(), format});
        }
        if (apart->formats.size() > 1 && apart->text.size() > kLongestItem)
            return false;
        if (apart->formats.size() == 1 && apart->formats.first().format.propertyCount() == 0)
            apart->formats.clear();  // the document's default font, nothing else
        apart->font = doc->defaultFont();
        return true;
    }

    // --- measuring ----------------------------------------------------------

    // Lays out a paragraph of the root frame and puts its height in the index;
    // without keepLines, its lines may be dropped once measured.
    void measureRootBlock(const QTextBlock& block, int number, bool keepLines = true)
    {
        HeightIndex::Entry entry = index.get(number);
        const QTextBlockFormat format = block.blockFormat();
        // The separator of an empty paragraph directly before a table is followed at once by the
        // table's first position, hence the search from one past the paragraph's start.
        QTextFrame* next = topFrameAfter(block.position() + 1);
        const bool hiddenBefore = isEmptyBlockBeforeTable(block, next);
        const bool hiddenAfter = isEmptyBlockAfterTable(block, topFrameEndingBefore(block.position()));
        Fixed lead = leadBefore(block, hiddenBefore);
        Fixed height = 0;
        int lines = 0;
        if (block.length() > DocumentLayout::PiecedBlockLength) {
            if (entry.extra < 0)
                entry.extra = newPieces();
            PiecedBlock& blockPieces = *pieced[size_t(entry.extra)];
            // Covers a new slot, an edit that could not be followed piece by piece, and a piece
            // that grew too long: in each case the stored length or the lack of pieces shows it.
            if (blockPieces.length != block.length() - 1 || blockPieces.pieces.empty())
                buildPieces(blockPieces, block, block.text());
            // Nothing is laid out here: the height is the sum of what the pieces hold so far,
            // estimates included. The pieces needed are laid out by whoever shows or asks for
            // them.
            height = blockPieces.height();
            lines = blockPieces.lines();
        } else {
            // The paragraph has become short enough for a layout of its own, so its slot goes
            // back; keeping it would leave the entry looking pieced to drawing and hit testing.
            if (entry.extra >= 0) {
                releasePieces(entry.extra);
                entry.extra = -1;
            }
            FlowResult flow;
            Apart apart;
            if (!keepLines && measurableApart(block, &apart)) {
                QTextLayout layout(apart.text, apart.font, q->paintDevice());
                if (!apart.formats.isEmpty())
                    layout.setFormats(apart.formats);
                height = layoutLines(&layout, block, format, contentWidth, &flow);
                lines = layout.lineCount();
                // Lines an earlier width left, if any, go with the measure.
                QTextBlock(block).clearLayout();
            } else {
                // The paragraph's own text layout keeps the lines, which drawing and caret
                // questions then use.
                QTextLayout* layout = block.layout();
                height = layoutLines(layout, block, format, contentWidth, &flow);
                lines = layout->lineCount();
            }
            widest = std::max(widest, flow.contentsWidth);
        }
        // The two hidden cases differ: before a table just the text loses its height and the
        // margin stays, behind a table both go. The lines have been made nevertheless, because the
        // caret can stand in them.
        if (hiddenBefore)
            height = 0;
        if (hiddenAfter)
            lead = 0, height = 0;
        entry.lead = qint32(lead);
        entry.height = lead + height;
        entry.measured = true;
        setEntry(number, entry);
        if (lines > 0)
            setLines(block, lines);
    }

    void setEntry(int number, const HeightIndex::Entry& entry)
    {
        // Goes beside index.set() to notice a change of height, so changes that should reach the
        // reported size come through here.
        const HeightIndex::Entry old = index.get(number);
        if (old.height != entry.height)
            sizeChanged();
        index.set(number, entry);
    }

    void sizeChanged()
    {
        // The timer is left alone when it runs already, so many changes in a row lead to one
        // report.
        if (!sizeTimer.isActive())
            sizeTimer.start(0, q);
    }

    FrameBox& ensureFrame(QTextFrame* frame)
    {
        FrameBox& box = boxes[frame];
        if (box.laidOut)
            return box;
        // The frame is laid out with the full contents width as its parent width, and with
        // recording on, since the steps are wanted for drawing and hit testing.
        FrameResult result = layoutFrame(frame, contentWidth, true);
        box.laidOut = true;
        box.height = result.height;
        box.width = toReal(result.width);
        box.x = 0;
        if (const auto* table = qobject_cast<const QTextTable*>(frame)) {
            const Qt::Alignment align = table->format().alignment() & Qt::AlignHorizontal_Mask;
            // A table narrower than the contents is moved by its alignment: 300 px in 800 px start
            // at 500 when right-aligned and at 250 when centred. One that is too wide starts at
            // the left.
            if (contentWidth > result.width) {
                if (align & Qt::AlignRight)
                    box.x = toReal(contentWidth - result.width);
                else if (align & Qt::AlignHCenter)
                    box.x = toReal((contentWidth - result.width) / 2);
            }
        }
        widest = std::max(widest, result.width);
        box.ops = std::move(result.ops);
        box.frames = std::move(result.frames);
        box.rowPositions = std::move(result.rowPositions);
        box.columnPositions = std::move(result.columnPositions);
        // Maps a paragraph to its step, so that blockOrigin() need not search. The map holds
        // positions in `ops`, which is why it is built after the steps are moved into place.
        box.blockOps.clear();
        for (size_t i = 0; i < box.ops.size(); ++i) {
            if (box.ops[i].kind == FrameOp::Block)
                box.blockOps[box.ops[i].block.fragmentIndex()] = i;
        }
        // The whole height goes on the entry of the frame's first paragraph, through setEntry() so
        // that the new height is reported.
        const QTextBlock first = doc->findBlock(frame->firstPosition());
        HeightIndex::Entry entry = index.get(first.blockNumber());
        entry.height = box.height;
        entry.lead = 0;
        entry.measured = true;
        setEntry(first.blockNumber(), entry);
        return box;
    }

    // The root-frame item that starts at or holds paragraph `number`: its
    // first paragraph's number and, for a frame, the frame.
    std::pair<int, QTextFrame*> itemAt(int number) const
    {
        // A root paragraph is an item by itself; whatever paragraph of a frame is named, the
        // frame's first one comes back, which is the entry that holds its height.
        const QTextBlock block = doc->findBlockByNumber(number);
        if (QTextFrame* frame = topFrameAt(block.position()))
            return {doc->findBlock(frame->firstPosition()).blockNumber(), frame};
        return {number, nullptr};
    }

    int itemAfter(int number, QTextFrame* frame) const
    {
        if (!frame)
            return number + 1;
        return doc->findBlock(frame->lastPosition() + 1).blockNumber();
    }

    // Makes sure the item at paragraph `number` is laid out.
    void ensureItem(int number)
    {
        // The item may change height here, and with it the position of what follows, so tops read
        // earlier are out of date afterwards.
        auto [first, frame] = itemAt(number);
        if (frame) {
            ensureFrame(frame);
            return;
        }
        const HeightIndex::Entry entry = index.get(first);
        const QTextBlock block = doc->findBlockByNumber(first);
        // Measured is not enough: the background work measures without keeping lines, so a
        // paragraph without lines is laid out again. Paragraphs in pieces are left out of this
        // test, as their own text layout has no lines.
        if (!entry.measured || (entry.extra < 0 && block.length() <= DocumentLayout::PiecedBlockLength &&
                                block.layout()->lineCount() == 0))
            measureRootBlock(block, first);
    }

    // Computed anew at each call from the heights above; it must not be kept across something that
    // lays out.
    Fixed itemTop(int number) const { return rootTop + index.prefix(number); }

    // Where a paragraph's lines are placed from, in document coordinates.
    QPointF blockOrigin(const QTextBlock& block)
    {
        // For a paragraph in a frame the origin adds up three parts: the root frame's left side
        // with the table's alignment, the top of the frame's entry, and the step's place within
        // the frame.
        if (QTextFrame* frame = topFrameAt(block.position())) {
            FrameBox& box = ensureFrame(frame);
            const int first = doc->findBlock(frame->firstPosition()).blockNumber();
            const QPointF frameOrigin(toReal(rootLeft) + box.x, toReal(itemTop(first)));
            auto it = box.blockOps.find(block.fragmentIndex());
            if (it == box.blockOps.end())
                return frameOrigin;
            return frameOrigin + box.ops[it->second].origin;
        }
        const int number = block.blockNumber();
        ensureItem(number);
        // An empty paragraph behind a table has no place of its own: it stands at the table's
        // right edge with its line ending at the bottom. With the bottom at 300 and a line of 16
        // px its origin is at 284.
        if (QTextFrame* table = topFrameEndingBefore(block.position()); isEmptyBlockAfterTable(block, table)) {
            FrameBox& box = ensureFrame(table);
            const int first = doc->findBlock(table->firstPosition()).blockNumber();
            const qreal height = block.layout()->boundingRect().height();
            return {toReal(rootLeft) + box.x + box.width, toReal(itemTop(first) + box.height) - height};
        }
        const HeightIndex::Entry entry = index.get(number);
        return {toReal(rootLeft), toReal(itemTop(number) + entry.lead)};
    }

    // --- frames and tables --------------------------------------------------

    FlowResult layoutFlow(QTextFrame::iterator it, Fixed width, std::vector<FrameOp>* ops,
                          std::unordered_map<const QTextFrame*, QRectF>* frames, const QRectF& area, QTextTable* table,
                          int row, int column)
    {
        // Walks the paragraphs and frames of one cell or frame from top to bottom. Without `ops`
        // it just measures; with it, `frames` must be given as well, since both are filled
        // together.
        FlowResult flow;
        flow.maximumWidth = kFixedMax;
        Fixed widestBlock = 0;
        QTextBlock previousBlock;
        QTextFrame* previousFrame = nullptr;
        for (; !it.atEnd(); ++it) {
            if (QTextFrame* child = it.currentFrame()) {
                FrameResult result = layoutFrame(child, width, ops != nullptr);
                Fixed x = 0;
                if (const auto* childTable = qobject_cast<const QTextTable*>(child)) {
                    const Qt::Alignment align = childTable->format().alignment() & Qt::AlignHorizontal_Mask;
                    // The same alignment rule as ensureFrame() uses for a table in the root frame.
                    if (width > result.width) {
                        if (align & Qt::AlignRight)
                            x = width - result.width;
                        else if (align & Qt::AlignHCenter)
                            x = (width - result.width) / 2;
                    }
                }
                if (ops) {
                    // The child's result counts from its own corner; adding this offset to its
                    // steps and nested rectangles puts them into the coordinates of this flow. The
                    // mark goes in first, so that it stands in the flow at the child's place.
                    const QPointF offset(toReal(x), toReal(flow.y));
                    FrameOp mark;
                    mark.kind = FrameOp::Mark;
                    mark.rect = area;
                    mark.table = table;
                    mark.row = row;
                    mark.column = column;
                    mark.frame = child;
                    mark.origin = offset;
                    mark.size = QSizeF(toReal(result.width), toReal(result.height));
                    ops->push_back(mark);
                    for (FrameOp& op : result.ops) {
                        op.rect.translate(offset);
                        op.origin += offset;
                        ops->push_back(std::move(op));
                    }
                    for (auto& [nested, rect] : result.frames)
                        (*frames)[nested] = rect.translated(offset);
                    (*frames)[child] = QRectF(offset, QSizeF(toReal(result.width), toReal(result.height)));
                }
                flow.y += result.height;
                flow.minimumWidth = std::max(flow.minimumWidth, result.minimumWidth);
                flow.maximumWidth = std::min(flow.maximumWidth, result.maximumWidth);
                previousFrame = child;
                // Forgetting the paragraph before the frame keeps its bottom margin from reaching
                // across to the paragraph behind the frame.
                previousBlock = QTextBlock();
                continue;
            }
            const QTextBlock block = it.currentBlock();
            const QTextBlockFormat format = block.blockFormat();
            QTextFrame::iterator next = it;
            ++next;
            const bool hiddenBefore = isEmptyBlockBeforeTable(block, next.atEnd() ? nullptr : next.currentFrame());
            const bool hiddenAfter = isEmptyBlockAfterTable(block, previousFrame);
            Fixed lead = 0;
            // The first paragraph of a cell or frame, and one directly behind a nested frame, get
            // no margin above; an empty one hidden before a table keeps its top margin.
            if (previousBlock.isValid() || hiddenBefore) {
                qreal margin = std::max(format.topMargin(),
                                        previousBlock.isValid() ? previousBlock.blockFormat().bottomMargin() : 0.0);
                if (margin > 0)
                    margin *= scale();
                lead = toFixed(margin);
            }
            // This is the paragraph's own layout, so the lines left in it are those of the latest
            // pass. A table measures its cells at an unbounded width first and must lay them out
            // again at the real width.
            QTextLayout* layout = block.layout();
            FlowResult blockFlow;
            const Fixed height = layoutLines(layout, block, format, width, &blockFlow);
            flow.minimumWidth = std::max(flow.minimumWidth, blockFlow.minimumWidth);
            if (blockFlow.maximumWidth != kFixedMax)
                widestBlock = std::max(widestBlock, blockFlow.maximumWidth);
            flow.contentsWidth = std::max(flow.contentsWidth, blockFlow.contentsWidth);
            if (layout->lineCount() > 0)
                setLines(block, layout->lineCount());
            if (ops) {
                FrameOp op;
                op.kind = FrameOp::Block;
                op.block = block;
                op.rect = area;
                op.table = table;
                op.row = row;
                op.column = column;
                op.origin = QPointF(0, toReal(flow.y + lead));
                ops->push_back(op);
            }
            if (hiddenAfter && ops && previousFrame) {
                // On the bottom right corner of the table before it, taking no room.
                const QRectF tableRect = (*frames)[previousFrame];
                ops->back().origin = QPointF(tableRect.right(), tableRect.bottom() - layout->boundingRect().height());
                ops->back().afterTable = true;
            }
            // A paragraph on a table's corner leaves the position untouched; one hidden before a
            // table advances by its margin alone.
            if (!hiddenAfter)
                flow.y += lead + (hiddenBefore ? 0 : height);
            previousBlock = block;
            previousFrame = nullptr;
        }
        // The limits of nested frames and those of paragraphs were gathered apart: paragraphs
        // count when no frame gave a maximum, otherwise the larger of both is taken.
        if (flow.maximumWidth == kFixedMax && widestBlock > 0)
            flow.maximumWidth = widestBlock;
        else if (flow.maximumWidth != kFixedMax)
            flow.maximumWidth = std::max(flow.maximumWidth, widestBlock);
        return flow;
    }

    // Border edges as the text engine draws them: four rectangles, the top and
    // left ones lighter for an outset border, the bottom and right ones for an
    // inset one.
    static void addBorder(std::vector<FrameOp>& ops, const QRectF& rect, Fixed border, const QBrush& brush,
                          QTextFrameFormat::BorderStyle style)
    {
        if (border <= 0 || style == QTextFrameFormat::BorderStyle_None)
            return;
        const qreal b = toReal(border);
        const qreal left = qRound(rect.left());
        const qreal top = qRound(rect.top());
        // The rectangle passed in is one border width smaller than the outline: the right and
        // bottom edges are drawn beyond it, from `right` to `right + b` and from `bottom` to
        // `bottom + b`.
        const qreal right = qRound(rect.left() + rect.width());
        const qreal bottom = qRound(rect.top() + rect.height());
        const QBrush lighter(brush.color().lighter());
        const bool outset = style == QTextFrameFormat::BorderStyle_Outset;
        const bool inset = style == QTextFrameFormat::BorderStyle_Inset;
        auto edge = [&](const QRectF& r, bool lightIfOutset) {
            FrameOp op;
            op.kind = FrameOp::Fill;
            op.rect = r;
            op.brush = ((outset && lightIfOutset) || (inset && !lightIfOutset)) ? lighter : brush;
            ops.push_back(op);
        };
        // The edges meet without overlapping: the left one takes both left corners, the top and
        // bottom ones the right corners, and the right one fits between. A translucent brush would
        // otherwise show darker corners.
        edge(QRectF(QPointF(left, top), QPointF(left + b, bottom + b)), true);
        edge(QRectF(QPointF(left + b, top), QPointF(right + b, top + b)), true);
        edge(QRectF(QPointF(right, top + b), QPointF(right + b, bottom)), false);
        edge(QRectF(QPointF(left + b, bottom), QPointF(right + b, bottom + b)), false);
    }

    FrameResult layoutFrame(QTextFrame* frame, Fixed parentWidth, bool record)
    {
        if (auto* table = qobject_cast<QTextTable*>(frame))
            return layoutTable(table, parentWidth, record);
        FrameResult result;
        const QTextFrameFormat format = frame->frameFormat();
        const qreal sc = scale();
        // A width left open takes that of the parent and a percentage is taken of it; a fixed one
        // is a length at 96 DPI and is scaled.
        Fixed width = toFixed(format.width().value(toReal(std::max(Fixed(0), parentWidth))));
        if (format.width().type() == QTextLength::FixedLength)
            width = Fixed(width * sc);
        const Fixed border = toFixed(format.border());
        const Fixed padding = toFixed(format.padding());
        const Fixed left = toFixed(format.leftMargin());
        const Fixed right = toFixed(format.rightMargin());
        const Fixed top = toFixed(format.topMargin());
        const Fixed bottom = toFixed(format.bottomMargin());
        // With 400 px, a border of 1, padding of 4 and margins of 10 at each side, 400 - 10 - 20 =
        // 370 px are left for the contents.
        const Fixed contents = width - 2 * (border + padding) - left - right;
        std::vector<FrameOp> inner;
        // The height of the contents is not known yet, so the area is made practically endless
        // downwards. It also serves as the mark by which hit testing recognises the items of this
        // frame.
        const QRectF area(0, 0, toReal(contents), 1e9);
        FlowResult flow =
            layoutFlow(frame->begin(), contents, record ? &inner : nullptr, &result.frames, area, nullptr, -1, -1);
        result.height = flow.y + top + bottom + 2 * (border + padding);
        // A line that does not wrap can be wider than the frame allows; the frame then grows with
        // it.
        result.width = std::max(contents, flow.contentsWidth) + 2 * (border + padding) + left + right;
        result.minimumWidth = flow.minimumWidth;
        result.maximumWidth = flow.maximumWidth;
        // The steps go in by layers: the background inside the border, then the border, then the
        // contents, each painted over what came before.
        if (record) {
            const QRectF rect(0, 0, toReal(result.width), toReal(result.height));
            if (format.background() != Qt::NoBrush) {
                FrameOp fill;
                fill.kind = FrameOp::Fill;
                fill.rect = rect.adjusted(toReal(left + border), toReal(top + border), -toReal(right + border),
                                          -toReal(bottom + border));
                fill.brush = format.background();
                result.ops.push_back(fill);
            }
            const qreal w = rect.width() - 2 * toReal(border) - toReal(left) - toReal(right);
            const qreal h = rect.height() - 2 * toReal(border) - toReal(top) - toReal(bottom);
            addBorder(result.ops, QRectF(toReal(left), toReal(top), w + toReal(border), h + toReal(border)), border,
                      format.borderBrush(), format.borderStyle());
            // The contents were laid out from their own corner; steps and nested rectangles both
            // move in by margin, border and padding.
            const QPointF offset(toReal(left + border + padding), toReal(top + border + padding));
            for (FrameOp& op : inner) {
                op.origin += offset;
                op.rect.translate(offset);
                result.ops.push_back(std::move(op));
            }
            for (auto& [nested, r] : result.frames)
                r.translate(offset);
        }
        return result;
    }

    static Fixed padding(const QTextFormat& cellFormat, QTextFormat::Property property, Fixed fallback, qreal sc)
    {
        // A padding set on the cell is scaled here; the fallback comes from the table, which has
        // scaled it already.
        const QVariant value = cellFormat.property(property);
        if (value.isNull())
            return fallback;
        return toFixed(value.toReal() * sc);
    }

    FrameResult layoutTable(QTextTable* table, Fixed parentWidth, bool record)
    {
        // Works in three stages: column widths from the cells measured at an unbounded width, then
        // row heights from the cells laid out at those widths, and last, if recording, the steps
        // for borders, backgrounds and contents.
        FrameResult result;
        const QTextTableFormat format = table->format();
        const int rows = table->rows();
        const int columns = table->columns();
        const qreal sc = scale();

        Fixed frameWidth = toFixed(format.width().value(toReal(std::max(Fixed(0), parentWidth))));
        if (format.width().type() == QTextLength::FixedLength)
            frameWidth = Fixed(frameWidth * sc);
        // Borders, spacing and margins are rounded to whole pixels so that the edges of the cells
        // fall on pixel boundaries.
        const Fixed border = fixedRound(toFixed(sc * format.border()));
        const Fixed framePadding = fixedRound(toFixed(sc * format.padding()));
        const Fixed marginLeft = fixedRound(toFixed(sc * format.leftMargin()));
        const Fixed marginRight = fixedRound(toFixed(sc * format.rightMargin()));
        const Fixed marginTop = fixedRound(toFixed(sc * format.topMargin()));
        const Fixed marginBottom = fixedRound(toFixed(sc * format.bottomMargin()));
        // Collapsed borders: no spacing and no borders of the cells' own.
        const bool collapse = format.borderCollapse();
        const Fixed cellBorder = collapse ? 0 : border;
        const Fixed leftMargin = marginLeft + border + framePadding;
        const Fixed rightMargin = marginRight + border + framePadding;
        const Fixed topMargin = marginTop + border + framePadding;
        const Fixed bottomMargin = marginBottom + border + framePadding;
        const Fixed spacing = collapse ? 0 : fixedRound(toFixed(sc * format.cellSpacing()));
        const Fixed cellPadding = toFixed(sc * format.cellPadding());
        Fixed contentsWidth = frameWidth - 2 * (border + framePadding) - marginLeft - marginRight;
        // Without rows or columns the vectors below would be empty while their first and last
        // elements are used.
        if (rows <= 0 || columns <= 0) {
            result.height = topMargin + bottomMargin;
            result.width = frameWidth;
            return result;
        }

        QList<QTextLength> constraints = format.columnWidthConstraints();
        // Columns without a constraint get a default one, which is of variable width; surplus
        // constraints are cut off.
        constraints.resize(columns);

        auto cellPaddings = [&](const QTextTableCell& cell) {
            const QTextFormat cf = cell.format();
            struct P {
                Fixed left, right, top, bottom;
            };
            return P{padding(cf, QTextFormat::TableCellLeftPadding, cellPadding, sc),
                     padding(cf, QTextFormat::TableCellRightPadding, cellPadding, sc),
                     padding(cf, QTextFormat::TableCellTopPadding, cellPadding, sc),
                     padding(cf, QTextFormat::TableCellBottomPadding, cellPadding, sc)};
        };

        const size_t columnCount = size_t(columns);
        std::vector<Fixed> widths(columnCount), minWidths(columnCount), maxWidths(columnCount);
        std::vector<Fixed> columnPositions(columnCount);
        // Restored once the cells are laid out, so that a narrow nested table does not change how
        // the text around it wraps.
        const bool oldWrapAnywhere = wrapAnywhere;
        // Runs twice at most: the second time happens when words had to be made breakable, and the
        // flag that is then set rules out a third.
        for (;;) {
            // What borders and spacing leave for the columns. Three columns with a border of 1 and
            // a spacing of 2 in 400 px have 400 - 6 - 4 - 4 = 386 px.
            Fixed remaining = contentsWidth - columns * 2 * cellBorder - (columns - 1) * spacing - 2 * spacing;
            if (collapse)
                remaining -= 2 * border;
            const Fixed initialTotal = remaining;
            std::fill(widths.begin(), widths.end(), 0);
            // No column gets narrower than 64 units, which is one pixel.
            std::fill(minWidths.begin(), minWidths.end(), 64);
            std::fill(maxWidths.begin(), maxWidths.end(), kFixedMax);
            for (int i = 0; i < columns; ++i) {
                for (int r = 0; r < rows; ++r) {
                    const QTextTableCell cell = table->cellAt(r, i);
                    const int span = cell.columnSpan();
                    // A cell that spans columns or rows appears at every place it covers; it is
                    // measured just at its first.
                    if (span > 1 && i != cell.column())
                        continue;
                    if (cell.row() != r)
                        continue;
                    const auto p = cellPaddings(cell);
                    const Fixed widthPadding = p.left + p.right;
                    const FlowResult flow =
                        layoutFlow(cell.begin(), kFixedMax, nullptr, nullptr, QRectF(), table, r, i);
                    // The minimum width of a spanning cell is spread over its columns, each taking
                    // an even share of what is left. With 100 px over two columns, the first takes
                    // 50; if it already has 70, the second needs just 30.
                    Fixed distribute = flow.minimumWidth + widthPadding;
                    for (int n = 0; n < span; ++n) {
                        const size_t col = size_t(i + n);
                        const Fixed w = distribute / (span - n);
                        minWidths[col] = fixedCeil(std::max(minWidths[col], w));
                        distribute -= minWidths[col];
                        if (distribute <= 0)
                            break;
                    }
                    Fixed maxW = maxWidths[size_t(i)];
                    if (flow.maximumWidth != kFixedMax)
                        maxW = maxW == kFixedMax ? flow.maximumWidth + widthPadding
                                                 : std::max(maxW, flow.maximumWidth + widthPadding);
                    if (maxW == kFixedMax)
                        continue;
                    maxW = fixedCeil(maxW);
                    distribute = maxW;
                    for (int n = 0; n < span; ++n) {
                        const size_t col = size_t(i + n);
                        const Fixed w = distribute / (span - n);
                        // Spread like the minimum, and held at or above it, so that growing a
                        // column towards its maximum cannot mean shrinking it.
                        maxWidths[col] = std::max(minWidths[col], w);
                        distribute -= maxWidths[col];
                        if (distribute <= 0)
                            break;
                    }
                }
            }

            Fixed totalPercentage = 0;
            int variable = 0;
            Fixed totalMin = 0;
            for (int i = 0; i < columns; ++i) {
                const QTextLength& length = constraints.at(i);
                const size_t c = size_t(i);
                if (length.type() == QTextLength::FixedLength) {
                    // A fixed column is no narrower than its contents need. Its minimum is raised
                    // along with it, so the sum of the minimums counts what it really takes.
                    minWidths[c] = widths[c] = std::max(Fixed(toFixed(length.rawValue()) * sc), minWidths[c]);
                    remaining -= widths[c];
                } else if (length.type() == QTextLength::PercentageLength) {
                    totalPercentage += toFixed(length.rawValue());
                } else {
                    ++variable;
                    // Variable columns start at their minimum and take part in sharing out the
                    // rest further down.
                    widths[c] = minWidths[c];
                    remaining -= minWidths[c];
                }
                totalMin += minWidths[c];
            }
            {
                // The percentages are in 1/64 as well. In 400 px, two columns of 25 % have a total
                // of 3200; fixedMul gives 50 times the width, and dividing by 100 leaves 200 px,
                // of which each column then gets half.
                const Fixed percentaged = fixedMul(initialTotal, totalPercentage) / 100;
                Fixed remainingMin = totalMin;
                for (int i = 0; i < columns; ++i) {
                    const size_t c = size_t(i);
                    // Now the sum of the minimums of the columns still to come: a percentage
                    // column may not take what they need, though it keeps its own minimum in any
                    // case.
                    remainingMin -= minWidths[c];
                    if (constraints.at(i).type() != QTextLength::PercentageLength)
                        continue;
                    const Fixed allotted = toFixed(constraints.at(i).rawValue());
                    const Fixed percentWidth = fixedDiv(fixedMul(percentaged, allotted), totalPercentage);
                    if (percentWidth >= minWidths[c])
                        widths[c] =
                            std::clamp(percentWidth, minWidths[c], std::max(minWidths[c], remaining - remainingMin));
                    else
                        widths[c] = minWidths[c];
                    remaining -= widths[c];
                }
            }
            // The rest goes to the variable columns whose maximum is known, in rounds. With 300 px
            // for three columns that have room for 50, 200 and 200, the first takes 50 and the
            // others 125 each.
            if (variable > 0 && remaining > 0) {
                std::vector<int> proper;
                for (int i = 0; i < columns; ++i) {
                    if (constraints.at(i).type() == QTextLength::VariableLength && maxWidths[size_t(i)] != kFixedMax)
                        proper.push_back(i);
                }
                Fixed lastRemaining = remaining;
                while (remaining > 0) {
                    for (size_t k = 0; k < proper.size(); ++k) {
                        const size_t col = size_t(proper[k]);
                        const int left = int(proper.size() - k);
                        const Fixed w = std::min(maxWidths[col] - widths[col], remaining / left);
                        widths[col] += w;
                        remaining -= w;
                    }
                    // A round that gave nothing away means that the columns are full, or that what
                    // is left is too little to divide; without this test the loop would not end.
                    if (remaining == lastRemaining)
                        break;
                    lastRemaining = remaining;
                }
                // What remains beyond the maximums widens the columns just when the table has a
                // width of its own to fill. A table of variable width stays as wide as its
                // contents ask.
                if (remaining > 0 && format.width().type() != QTextLength::VariableLength) {
                    const Fixed each = remaining / variable;
                    for (int i = 0; i < columns; ++i) {
                        if (constraints.at(i).type() == QTextLength::VariableLength)
                            widths[size_t(i)] += each;
                    }
                }
            }
            // Whole pixels between the cells, the rounding error carried on.
            Fixed error = 0;
            // Each column corrects for the error of the ones before it. Three columns of 10.4 px
            // become 10, 11 and 10, so the total stays within a pixel instead of drifting.
            for (Fixed& w : widths) {
                const Fixed original = w;
                w = fixedRound(w - error);
                error = w - original;
            }
            // The left edge of the first column's cells, inside the cell's own border. The margin
            // added here already contains the outer border and the padding.
            columnPositions[0] = leftMargin + spacing + border;
            for (size_t i = 1; i < size_t(columns); ++i)
                columnPositions[i] = columnPositions[i - 1] + widths[i - 1] + 2 * cellBorder + spacing;
            const Fixed needed = columnPositions.back() + widths.back() + framePadding + border + spacing - leftMargin;
            // The columns do not fit, and the document allows breaks within words: the measuring
            // is repeated with such breaks everywhere, which brings the minimum widths down.
            if (!wrapAnywhere && doc->defaultTextOption().wrapMode() == QTextOption::WrapAtWordBoundaryOrAnywhere &&
                needed > contentsWidth) {
                wrapAnywhere = true;
                continue;
            }
            // From here on the width is the one the columns really take, which may be more or less
            // than the table was offered.
            contentsWidth = needed;
            break;
        }

        // From the left edge of the first column to the right edge of the last, so a spanning cell
        // also gets the borders and spacing between its columns.
        auto cellWidth = [&](int column, int span) {
            const size_t last = size_t(column + span - 1);
            return columnPositions[last] + widths[last] - columnPositions[size_t(column)];
        };

        const size_t rowCount = size_t(rows);
        std::vector<Fixed> heights(rowCount, 0), rowPositions(rowCount, 0);
        // For each column, the height that a cell spanning rows still needs from the rows below.
        std::vector<Fixed> toDistribute(columnCount, 0);
        struct LaidCell {
            QTextTableCell cell;
            Fixed contentHeight;
            std::vector<FrameOp> ops;
            std::unordered_map<const QTextFrame*, QRectF> frames;
        };
        std::vector<LaidCell> laid;
        bool rowSpans = false;
        for (int r = 0; r < rows; ++r) {
            const size_t rr = size_t(r);
            // A row starts where the one before ends, so the rows have to be gone through in
            // order, each height being final before the next position is computed.
            rowPositions[rr] = r == 0 ? topMargin + spacing + border
                                      : rowPositions[rr - 1] + heights[rr - 1] + 2 * cellBorder + spacing;
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                const int rowSpan = cell.rowSpan();
                const int columnSpan = cell.columnSpan();
                if (columnSpan > 1 && cell.column() != c)
                    continue;
                if (rowSpan > 1) {
                    rowSpans = true;
                    // A cell that began further up. In the last row it covers, that row is made
                    // high enough for the part of the cell that the rows above could not hold.
                    if (cell.row() != r) {
                        if (cell.row() + rowSpan - 1 == r)
                            heights[rr] = fixedRound(std::max(heights[rr], toDistribute[size_t(c)]));
                        continue;
                    }
                }
                const auto p = cellPaddings(cell);
                const Fixed width = cellWidth(c, columnSpan) - p.left - p.right;
                LaidCell lc;
                lc.cell = cell;
                const QRectF area(0, 0, toReal(width), 1e9);
                // This second pass at the final width replaces the lines left from the unbounded
                // measuring, and for a cell that spans rows it happens once, in its first row.
                const FlowResult flow =
                    layoutFlow(cell.begin(), width, record ? &lc.ops : nullptr, &lc.frames, area, table, r, c);
                const Fixed height = fixedRound(flow.y + p.top + p.bottom);
                // A spanning cell does not stretch its first row; its height is handed down
                // through the rows instead.
                if (rowSpan > 1)
                    toDistribute[size_t(c)] = height;
                else
                    heights[rr] = std::max(heights[rr], height);
                lc.contentHeight = flow.y;
                laid.push_back(std::move(lc));
            }
            if (rowSpans) {
                // Each row takes its height and the gap behind it off what is still needed. A cell
                // of 100 px over two rows, the first 30 px high and without borders or spacing,
                // leaves 70 for the second.
                const Fixed effective = heights[rr] + cellBorder + spacing + cellBorder;
                for (Fixed& h : toDistribute)
                    h = std::max(h - effective, Fixed(0));
            }
        }
        wrapAnywhere = oldWrapAnywhere;

        result.minimumWidth = columnPositions[0];
        for (int i = 0; i < columns; ++i)
            result.minimumWidth += minWidths[size_t(i)] + 2 * cellBorder + spacing;
        result.minimumWidth += rightMargin - border;
        result.maximumWidth = columnPositions[0];
        for (int i = 0; i < columns; ++i) {
            if (maxWidths[size_t(i)] != kFixedMax)
                result.maximumWidth += maxWidths[size_t(i)] + 2 * cellBorder + spacing;
        }
        result.maximumWidth += rightMargin - border;

        result.height = rowPositions.back() + heights.back() + framePadding + border + spacing + bottomMargin;
        result.width = leftMargin + contentsWidth + rightMargin;
        // When a table is measured inside a cell of another one, the sizes are enough and the
        // steps are not built.
        if (!record)
            return result;
        for (Fixed y : rowPositions)
            result.rowPositions.push_back(toReal(y));
        for (Fixed x : columnPositions)
            result.columnPositions.push_back(toReal(x));

        const QRectF tableRect(0, 0, toReal(result.width), toReal(result.height));
        if (format.background() != Qt::NoBrush) {
            FrameOp fill;
            fill.kind = FrameOp::Fill;
            fill.rect = tableRect.adjusted(
                toReal(toFixed(format.leftMargin()) + border), toReal(toFixed(format.topMargin()) + border),
                -toReal(toFixed(format.rightMargin()) + border), -toReal(toFixed(format.bottomMargin()) + border));
            fill.brush = format.background();
            result.ops.push_back(fill);
        }
        {
            const qreal lm = format.leftMargin();
            const qreal tm = format.topMargin();
            const qreal w = tableRect.width() - 2 * toReal(border) - lm - format.rightMargin();
            const qreal h = tableRect.height() - 2 * toReal(border) - tm - format.bottomMargin();
            addBorder(result.ops, QRectF(lm, tm, w + toReal(border), h + toReal(border)), border, format.borderBrush(),
                      format.borderStyle());
        }
        QTextFrameFormat::BorderStyle cellStyle = format.borderStyle();
        // The cells take the opposite of the table's style: around a raised table the cells look
        // sunken, and the other way round.
        switch (cellStyle) {
        case QTextFrameFormat::BorderStyle_Inset: cellStyle = QTextFrameFormat::BorderStyle_Outset; break;
        case QTextFrameFormat::BorderStyle_Outset: cellStyle = QTextFrameFormat::BorderStyle_Inset; break;
        case QTextFrameFormat::BorderStyle_Groove: cellStyle = QTextFrameFormat::BorderStyle_Ridge; break;
        case QTextFrameFormat::BorderStyle_Ridge: cellStyle = QTextFrameFormat::BorderStyle_Groove; break;
        default: break;
        }
        std::vector<FrameOp> cellBorders;
        for (LaidCell& lc : laid) {
            const int r = lc.cell.row();
            const int c = lc.cell.column();
            const int lastRow = r + lc.cell.rowSpan() - 1;
            // The cell's rectangle without its border, from its first row to the bottom of its
            // last, spacing between spanned rows included.
            const QRectF cellRect(
                toReal(columnPositions[size_t(c)]), toReal(rowPositions[size_t(r)]),
                toReal(cellWidth(c, lc.cell.columnSpan())),
                toReal(rowPositions[size_t(lastRow)] + heights[size_t(lastRow)] - rowPositions[size_t(r)]));
            const qreal b = toReal(border);
            if (!collapse)
                addBorder(result.ops,
                          QRectF(cellRect.left() - b, cellRect.top() - b, cellRect.width() + b, cellRect.height() + b),
                          border, format.borderBrush(), cellStyle);
            const QTextTableCellFormat cellFormat = lc.cell.format().toTableCellFormat();
            if (cellFormat.background() != Qt::NoBrush) {
                FrameOp fill;
                fill.kind = FrameOp::Fill;
                fill.rect = cellRect;
                fill.brush = cellFormat.background();
                result.ops.push_back(fill);
            }
            addCellBorders(cellBorders, cellFormat, cellRect, sc);
            const auto p = cellPaddings(lc.cell);
            Fixed offset = 0;
            const Fixed available = toFixed(cellRect.height());
            // Contents lower than the cell are moved down by its vertical alignment: 40 px used of
            // 100 gives an offset of 30 in the middle and 60 at the bottom.
            const Fixed used = lc.contentHeight + p.top + p.bottom;
            if (cellFormat.verticalAlignment() == QTextCharFormat::AlignMiddle)
                offset = (available - used) / 2;
            else if (cellFormat.verticalAlignment() == QTextCharFormat::AlignBottom)
                offset = available - used;
            const QPointF shift(cellRect.left() + toReal(p.left), cellRect.top() + toReal(p.top + offset));
            for (FrameOp& op : lc.ops) {
                op.origin += shift;
                // Every item of this table's cell must carry exactly the same rectangle, because
                // hitFrame() tells the items of a cell by comparing it. Items of tables further
                // inside keep their own rectangle and are moved.
                if (op.kind != FrameOp::Fill && op.table == table)
                    op.rect = cellRect;
                else
                    op.rect.translate(shift);
                result.ops.push_back(std::move(op));
            }
            for (auto& [nested, rect] : lc.frames)
                result.frames[nested] = rect.translated(shift);
        }
        // Over every cell's fill, so that a neighbour's background does not
        // hide half of a shared edge.
        for (FrameOp& op : cellBorders)
            result.ops.push_back(std::move(op));
        return result;
    }

    // The edges a cell's own format gives it (read from files whose tables
    // border each cell: collapsed tables draw no others), each centred on the
    // cell's edge and at least a pixel wide so that a hairline shows.
    static void addCellBorders(std::vector<FrameOp>& ops, const QTextTableCellFormat& format, const QRectF& cell,
                               qreal sc)
    {
        struct Side {
            QTextFormat::Property width, style, brush;
        };
        // The order of the rows is used by the switch below: top, bottom, left, right.
        static constexpr Side kSides[] = {
            {QTextFormat::TableCellTopBorder, QTextFormat::TableCellTopBorderStyle,
             QTextFormat::TableCellTopBorderBrush},
            {QTextFormat::TableCellBottomBorder, QTextFormat::TableCellBottomBorderStyle,
             QTextFormat::TableCellBottomBorderBrush},
            {QTextFormat::TableCellLeftBorder, QTextFormat::TableCellLeftBorderStyle,
             QTextFormat::TableCellLeftBorderBrush},
            {QTextFormat::TableCellRightBorder, QTextFormat::TableCellRightBorderStyle,
             QTextFormat::TableCellRightBorderBrush},
        };
        for (size_t side = 0; side < std::size(kSides); ++side) {
            const Side& s = kSides[side];
            if (!format.hasProperty(s.width))
                continue;
            const qreal width = format.doubleProperty(s.width) * sc;
            const auto style = QTextFrameFormat::BorderStyle(format.intProperty(s.style));
            // A width without a style counts as a visible border; a style that says none hides the
            // edge whatever its width.
            if (width <= 0 || (format.hasProperty(s.style) && style == QTextFrameFormat::BorderStyle_None))
                continue;
            // A border of 0.25 px would round to 0 and disappear, so it is drawn one pixel wide.
            const qreal w = std::max<qreal>(1, qRound(width));
            const QBrush brush = format.hasProperty(s.brush) ? format.brushProperty(s.brush) : QBrush(Qt::black);
            QRectF rect;
            switch (side) {
            // Centred on the edge: a 2 px line at x = 100 runs from 99 to 101, so neighbouring
            // cells draw their shared edge in the same place. The horizontal edges are longer by
            // the line width to fill the corners.
            case 0: rect = QRectF(qRound(cell.left() - w / 2), qRound(cell.top() - w / 2), cell.width() + w, w); break;
            case 1:
                rect = QRectF(qRound(cell.left() - w / 2), qRound(cell.bottom() - w / 2), cell.width() + w, w);
                break;
            case 2: rect = QRectF(qRound(cell.left() - w / 2), cell.top(), w, cell.height()); break;
            default: rect = QRectF(qRound(cell.right() - w / 2), cell.top(), w, cell.height()); break;
            }
            FrameOp op;
            op.kind = FrameOp::Fill;
            op.rect = rect;
            op.brush = brush;
            ops.push_back(op);
        }
    }

    // --- drawing --------------------------------------------------------------

    void drawListItem(QPainter* painter, const PaintContext& context, const QTextBlock& block,
                      const QTextLayout* layout, const QPointF& origin, const QTextCharFormat* selectionFormat) const
    {
        const QTextBlockFormat blockFormat = block.blockFormat();
        const QTextCharFormat charFormat = QTextCursor(block).charFormat();
        QFont font(charFormat.font());
        if (q->paintDevice())
            font = QFont(font, q->paintDevice());
        const QFontMetrics metrics(font);
        QTextObject* const object = doc->objectForFormat(blockFormat);
        const QTextListFormat listFormat = object->format().toListFormat();
        int style = listFormat.style();
        // A style set on the paragraph wins over that of its list.
        if (blockFormat.hasProperty(QTextFormat::ListStyle))
            style = QTextListFormat::Style(blockFormat.intProperty(QTextFormat::ListStyle));
        if (layout->lineCount() == 0)
            return;
        const QTextLine firstLine = layout->lineAt(0);
        QPointF position = origin.toPoint();
        const Qt::LayoutDirection direction = block.textDirection();
        {
            // The marker is placed from the text of the first line, not from the margin, so it
            // follows indent and alignment. In right-to-left text it starts from the right end.
            const QRectF textRect = firstLine.naturalTextRect();
            position += textRect.topLeft().toPoint();
            if (direction == Qt::RightToLeft)
                position.rx() += textRect.width();
        }
        QString itemText;
        QSizeF size;
        switch (style) {
        case QTextListFormat::ListDecimal:
        case QTextListFormat::ListLowerAlpha:
        case QTextListFormat::ListUpperAlpha:
        case QTextListFormat::ListLowerRoman:
        case QTextListFormat::ListUpperRoman:
            // Numbers and letters take the size of their text; the shapes are squares of a third
            // of the line spacing. Other styles draw no marker.
            itemText = static_cast<QTextList*>(object)->itemText(block);
            size.setWidth(metrics.horizontalAdvance(itemText));
            size.setHeight(metrics.height());
            break;
        case QTextListFormat::ListSquare:
        case QTextListFormat::ListCircle:
        case QTextListFormat::ListDisc:
            size.setWidth(metrics.lineSpacing() / 3);
            size.setHeight(size.width());
            break;
        default: return;
        }
        QRectF r(position, size);
        // One space is left between marker and text. In left-to-right text the marker moves left
        // by its own width as well, in right-to-left text just the space is added to the right.
        qreal xoff = metrics.horizontalAdvance(QLatin1Char(' '));
        if (direction == Qt::LeftToRight)
            xoff = -xoff - size.width();
        r.translate(xoff, (metrics.height() / 2) - (size.height() / 2));

        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        // Given when a selection runs across the start of the paragraph: the marker then takes the
        // colours of the selection.
        if (selectionFormat) {
            painter->setPen(QPen(selectionFormat->foreground(), 0));
            painter->fillRect(r, selectionFormat->background());
        } else {
            QBrush foreground = charFormat.foreground();
            if (foreground == Qt::NoBrush)
                foreground = context.palette.text();
            painter->setPen(QPen(foreground, 0));
        }
        const QBrush brush = context.palette.brush(QPalette::Text);
        switch (style) {
        case QTextListFormat::ListSquare: painter->fillRect(r, brush); break;
        case QTextListFormat::ListCircle:
            painter->setPen(QPen(brush, 0));
            painter->drawEllipse(r.translated(0.5, 0.5));
            break;
        case QTextListFormat::ListDisc:
            painter->setBrush(brush);
            painter->setPen(Qt::NoPen);
            painter->drawEllipse(r);
            break;
        default: {
            QTextLayout numberLayout(itemText, font, q->paintDevice());
            numberLayout.setCacheEnabled(true);
            QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
            option.setTextDirection(direction);
            numberLayout.setTextOption(option);
            numberLayout.beginLayout();
            QTextLine line = numberLayout.createLine();
            if (line.isValid())
                line.setLeadingIncluded(true);
            numberLayout.endLayout();
            // A number is drawn from the top of the first line, so that it shares the baseline of
            // the text when both use the same font; the centred rectangle gives just its x
            // position.
            numberLayout.draw(painter, QPointF(r.left(), position.y()));
            break;
        }
        }
        painter->restore();
    }

    // The selections of the context over the text [start, start + length) of
    // a paragraph, in the layout's own offsets.
    static QList<QTextLayout::FormatRange> selectionsFor(const PaintContext& context, int start, int length,
                                                         const QTextCharFormat** wholeBlockFormat = nullptr)
    {
        QList<QTextLayout::FormatRange> selections;
        for (const Selection& range : context.selections) {
            // Offsets count from the text given, and a selection may begin before or end behind
            // it. For a piece from 1000 to 1500, a selection from 900 to 1100 becomes 200
            // characters at offset -100.
            const int selStart = range.cursor.selectionStart() - start;
            const int selEnd = range.cursor.selectionEnd() - start;
            if (selStart < length && selEnd > 0 && selEnd > selStart)
                selections.append({selStart, selEnd - selStart, range.format});
            // The selection starts in an earlier paragraph and takes in at least one position of
            // this one, so the list marker lies within it.
            if (wholeBlockFormat && selStart < 0 && selEnd >= 1)
                *wholeBlockFormat = &range.format;
        }
        return selections;
    }

    void drawBlock(QPainter* painter, const PaintContext& context, const QTextBlock& block, const QPointF& origin,
                   bool inRoot) const
    {
        const QTextLayout* layout = block.layout();
        QRectF r = layout->boundingRect();
        r.translate(origin);
        // The lines must be laid out by now, since the bounding rectangle comes from them.
        // Paragraphs outside the clip, and hidden ones, are skipped before their formats are read.
        if (!block.isVisible() ||
            (context.clip.isValid() && (r.bottom() < context.clip.y() || r.top() > context.clip.bottom())))
            return;
        const QTextBlockFormat format = block.blockFormat();
        const QBrush background = format.background();
        if (background != Qt::NoBrush) {
            QRectF rect = r;
            // Without a page width the background runs to the end of the widest line known rather
            // than to the end of this paragraph's own.
            if (inRoot && doc->pageSize().width() <= 0)
                rect.setRight(toReal(rootLeft + std::max(contentWidth, widest)));
            fillBackground(painter, rect, background, r.topLeft());
        }
        const int position = block.position();
        const int length = block.length();
        const QTextCharFormat* selectionFormat = nullptr;
        QList<QTextLayout::FormatRange> selections = selectionsFor(context, position, length, &selectionFormat);
        for (const Selection& range : context.selections) {
            // A full-width selection without a selected range marks the line the cursor is in, as
            // an editor does for the current line; the range of that line is worked out from the
            // layout.
            if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection) &&
                block.contains(range.cursor.position())) {
                const QTextLine line = layout->lineForTextPosition(range.cursor.position() - position);
                QTextLayout::FormatRange o{line.textStart(), line.textLength(), range.format};
                // When the line ends the paragraph's text, the range takes in the separator too.
                if (o.start + o.length == length - 1)
                    ++o.length;
                selections.append(o);
            }
        }
        const QTextObject* object = doc->objectForFormat(format);
        if (object && object->format().toListFormat().style() != QTextListFormat::ListStyleUndefined)
            drawListItem(painter, context, block, layout, origin, selectionFormat);

        const QPen oldPen = painter->pen();
        painter->setPen(context.palette.color(QPalette::Text));
        // Limits drawing to the root frame's contents sideways and leaves the height practically
        // open; the clip of the context narrows it if there is one.
        const QRectF frameClip(toReal(rootLeft), -1e9, toReal(std::max(contentWidth, widest)), 2e9 + 1);
        layout->draw(painter, origin, selections, context.clip.isValid() ? (context.clip & frameClip) : frameClip);
        // Positions below -1 are Qt's way of naming a place inside the input method's uncommitted
        // text: -2 is its start, -5 three characters further on.
        if ((context.cursorPosition >= position && context.cursorPosition < position + length) ||
            (context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty())) {
            int cursor = context.cursorPosition;
            if (cursor < -1)
                cursor = layout->preeditAreaPosition() - (cursor + 2);
            else
                cursor -= position;
            layout->drawCursor(painter, origin, cursor, cursorWidth);
        }
        // The trailing rule is centred below the text. In an empty paragraph it takes the place of
        // the text and runs through the middle of the line.
        if (format.hasProperty(QTextFormat::BlockTrailingHorizontalRulerWidth)) {
            const qreal width = format.lengthProperty(QTextFormat::BlockTrailingHorizontalRulerWidth).value(r.width());
            painter->setPen(context.palette.color(QPalette::Dark));
            const qreal y = block.length() == 1 ? r.top() + r.height() / 2 : r.bottom();
            const qreal middle = r.left() + r.width() / 2;
            painter->drawLine(QLineF(middle - width / 2, y, middle + width / 2, y));
        }
        painter->setPen(oldPen);
    }

    void drawPieced(QPainter* painter, const PaintContext& context, const QTextBlock& block, int number,
                    const QPointF& origin)
    {
        HeightIndex::Entry entry = index.get(number);
        PiecedBlock& blockPieces = *pieced[size_t(entry.extra)];
        const QTextBlockFormat format = block.blockFormat();
        const qreal clipTop = context.clip.isValid() ? context.clip.top() : -1e18;
        const qreal clipBottom = context.clip.isValid() ? context.clip.bottom() : 1e18;
        Fixed y = toFixed(origin.y());
        bool changed = false;
        const QPen oldPen = painter->pen();
        for (Piece& piece : blockPieces.pieces) {
            if (toReal(y) > clipBottom)
                break;
            // Pieces above the clip are passed by their recorded height without being laid out,
            // which keeps drawing the end of a huge paragraph cheap.
            if (toReal(y + piece.height) < clipTop) {
                y += piece.height;
                continue;
            }
            // Laid out just when it comes into view. The new height counts from here on for the
            // pieces below it in this same pass.
            if (!piece.layout) {
                const Fixed before = piece.height;
                layoutPiece(block, format, piece);
                changed = changed || before != piece.height;
            }
            const QPointF at(origin.x(), toReal(y));
            const int start = block.position() + piece.start;
            painter->setPen(context.palette.color(QPalette::Text));
            piece.layout->draw(painter, at, selectionsFor(context, start, piece.length), context.clip);
            const bool last = &piece == &blockPieces.pieces.back();
            // A position between two pieces belongs to the later one; the very end of the
            // paragraph has no later one, so the last piece takes it.
            if (context.cursorPosition >= start && (context.cursorPosition < start + piece.length ||
                                                    (last && context.cursorPosition == start + piece.length)))
                piece.layout->drawCursor(painter, at, context.cursorPosition - start, cursorWidth);
            y += piece.height;
        }
        painter->setPen(oldPen);
        // The entry gets the new sum after the loop. What was already painted below may have
        // moved, hence the request to repaint.
        if (changed) {
            entry.height = entry.lead + blockPieces.height();
            setEntry(number, entry);
            setLines(block, blockPieces.lines());
            repaintAll = true;
        }
    }

    void drawFrame(QPainter* painter, const PaintContext& context, QTextFrame* frame, FrameBox& box,
                   const QPointF& origin)
    {
        // The steps are stored in painting order, so one pass is enough; marks are there for hit
        // testing alone.
        for (const FrameOp& op : box.ops) {
            if (op.kind == FrameOp::Mark)
                continue;
            if (op.kind == FrameOp::Fill) {
                const QRectF rect = op.rect.translated(origin);
                if (!context.clip.isValid() || rect.intersects(context.clip)) {
                    painter->save();
                    painter->setRenderHint(QPainter::Antialiasing);
                    painter->setPen(Qt::NoPen);
                    painter->setBrush(op.brush);
                    painter->drawRect(rect);
                    painter->restore();
                }
                continue;
            }
            if (op.table || op.afterTable) {
                // The context is copied because the selections are rewritten for each cell and the
                // caller's must stay as they are.
                PaintContext cellContext = context;
                if (op.afterTable)
                    cellContext.selections.clear();
                else
                    adjustSelectionsForCell(cellContext, op);
                drawBlock(painter, cellContext, op.block, origin + op.origin, false);
            } else {
                drawBlock(painter, context, op.block, origin + op.origin, false);
            }
        }
        (void)frame;
    }

    // A selection from one cell of a table to another covers whole cells.
    static void adjustSelectionsForCell(PaintContext& context, const FrameOp& op)
    {
        for (Selection& selection : context.selections) {
            if (selection.cursor.currentTable() != op.table)
                continue;
            int firstRow = -1, rows = -1, firstColumn = -1, columns = -1;
            selection.cursor.selectedTableCells(&firstRow, &rows, &firstColumn, &columns);
            // The selection does not run over several cells, so it is left as an ordinary text
            // selection.
            if (firstRow == -1)
                continue;
            const QTextTableCell cell = op.table->cellAt(op.row, op.column);
            if (op.row >= firstRow && op.row < firstRow + rows && op.column >= firstColumn &&
                op.column < firstColumn + columns) {
                int last = cell.lastPosition();
                // An empty cell starts and ends at the same position; one more makes the selection
                // non-empty, so that the cell shows as selected.
                if (cell.firstPosition() == last)
                    ++last;
                selection.cursor.setPosition(cell.firstPosition());
                selection.cursor.setPosition(last, QTextCursor::KeepAnchor);
            } else {
                // By text position the selection also runs over cells to the left and right of the
                // chosen block of cells; those are taken out of it here.
                selection.cursor.clearSelection();
            }
            selection.format.clearProperty(QTextFormat::FullWidthSelection);
        }
    }

    void draw(QPainter* painter, const PaintContext& context)
    {
        if (!ready())
            return;
        const QTextFrameFormat rootFormat = doc->rootFrame()->frameFormat();
        if (rootFormat.background() != Qt::NoBrush && context.clip.isValid())
            fillBackground(painter, context.clip, rootFormat.background(), QPointF());
        const qreal clipTop = context.clip.isValid() ? context.clip.top() : 0;
        const qreal clipBottom = context.clip.isValid() ? context.clip.bottom() : 1e18;
        // Turns the top of the clip into an entry. Without a valid clip drawing begins at the top
        // and has no lower end.
        int number = index.at(std::max(Fixed(0), toFixed(clipTop) - rootTop));
        // Starts one item early: at() passes over entries without height, so an empty paragraph
        // hidden before a table would be missed, and with it the caret that may stand in it.
        number = itemAt(std::max(0, number - 1)).first;
        const int count = index.size();
        QTextBlock cursorBlockAfter;
        QPointF cursorOrigin;
        while (number < count) {
            auto [first, frame] = itemAt(number);
            // The top is read anew in each round, because laying out the items above has just
            // moved it.
            if (toReal(itemTop(first)) > clipBottom)
                break;
            if (frame) {
                FrameBox& box = ensureFrame(frame);
                const QPointF origin(toReal(rootLeft) + box.x, toReal(itemTop(first)));
                drawFrame(painter, context, frame, box, origin);
                // The caret of an empty paragraph hidden before the table is drawn after the
                // table; drawn before, the table's fills would cover it.
                if (cursorBlockAfter.isValid()) {
                    painter->save();
                    painter->setPen(context.palette.color(QPalette::Text));
                    cursorBlockAfter.layout()->drawCursor(
                        painter, cursorOrigin, context.cursorPosition - cursorBlockAfter.position(), cursorWidth);
                    painter->restore();
                    cursorBlockAfter = QTextBlock();
                }
                number = itemAfter(first, frame);
                continue;
            }
            const QTextBlock block = doc->findBlockByNumber(first);
            // The height before and after laying out is compared: a difference moves all that
            // follows, also what lies outside the clip and is not painted now.
            const HeightIndex::Entry before = index.get(first);
            ensureItem(first);
            const HeightIndex::Entry entry = index.get(first);
            if (before.height != entry.height && toReal(itemTop(first)) < clipBottom)
                repaintAll = true;
            const QPointF origin = blockOrigin(block);
            if (entry.extra >= 0) {
                drawPieced(painter, context, block, first, origin);
            } else if (isEmptyBlockAfterTable(block, topFrameEndingBefore(block.position()))) {
                PaintContext plain = context;
                plain.selections.clear();
                drawBlock(painter, plain, block, origin, true);
            } else {
                drawBlock(painter, context, block, origin, true);
                if (block.length() == 1 && block.contains(context.cursorPosition) &&
                    isEmptyBlockBeforeTable(block, topFrameAfter(block.position() + 1))) {
                    cursorBlockAfter = block;
                    cursorOrigin = origin;
                }
            }
            number = first + 1;
        }
        if (repaintAll) {
            repaintAll = false;
            sizeChanged();
            // The request is queued so that it arrives after this painting has finished, and the
            // size is reported separately through its timer.
            QMetaObject::invokeMethod(
                q, [layout = q] { emit layout->update(QRectF(0, 0, qreal(INT_MAX), qreal(INT_MAX))); },
                Qt::QueuedConnection);
        }
    }

    // --- hit testing -------------------------------------------------------

    enum Hit { Before, After, Inside, Exact };

    static Hit hitBlock(const QTextBlock& block, const QPointF& origin, const QPointF& point, int* position,
                        Qt::HitTestAccuracy accuracy)
    {
        const QTextLayout* layout = block.layout();
        const QRectF textRect = layout->boundingRect().translated(origin);
        *position = block.position();
        if (point.y() < textRect.top())
            return Before;
        // Below the text the position offered is the one behind the paragraph, which hitFrame()
        // compares with those of other items and hitTest() brings back to the paragraph's end.
        if (point.y() > textRect.bottom()) {
            *position += block.length();
            return After;
        }
        return hitLines(layout, point - origin, position, accuracy);
    }

    static Hit hitLines(const QTextLayout* layout, const QPointF& point, int* position, Qt::HitTestAccuracy accuracy)
    {
        Hit hit = Inside;
        int offset = 0;
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const QRectF lineRect = line.naturalTextRect();
            // The point lies above this line or below the one tested; below a line the offset
            // moves to that line's end, so a point under the last line ends up at the end of the
            // text.
            if (lineRect.top() > point.y()) {
                offset = std::min(offset, line.textStart());
            } else if (lineRect.bottom() <= point.y()) {
                offset = std::max(offset, line.textStart() + line.textLength());
            } else {
                // Just a point on the text itself counts as exact; beside it the nearest place in
                // the line is still found.
                if (lineRect.left() <= point.x() && lineRect.right() >= point.x())
                    hit = Exact;
                // An exact test wants the character under the point, otherwise the gap between
                // characters nearest to it, where a caret would go.
                offset = line.xToCursor(point.x(), accuracy == Qt::ExactHit ? QTextLine::CursorOnCharacter
                                                                            : QTextLine::CursorBetweenCharacters);
                break;
            }
        }
        *position += offset;
        return hit;
    }

    Hit hitFrame(QTextFrame* frame, FrameBox& box, const QPointF& origin, const QPointF& point, int* position,
                 Qt::HitTestAccuracy accuracy)
    {
        const QPointF inFrame = point - origin;
        QRectF area;
        bool found = false;
        if (auto* table = qobject_cast<QTextTable*>(frame); table && !box.rowPositions.empty()) {
            // The cell of the row and column the point falls in, as Qt's
            // layout finds it, also for a point on a border or the spacing.
            auto slot = [](const std::vector<qreal>& positions, qreal value) {
                // With positions 10, 50, 90 the value 60 finds slot 1, 5 finds slot 0 and 100
                // finds slot 2, so points outside the cells also get a row and a column.
                auto it = std::lower_bound(positions.begin(), positions.end(), value);
                if (it == positions.end())
                    return int(positions.size()) - 1;
                return std::max(0, int(it - positions.begin()) - (it != positions.begin() ? 1 : 0));
            };
            const QTextTableCell cell =
                table->cellAt(slot(box.rowPositions, inFrame.y()), slot(box.columnPositions, inFrame.x()));
            for (const FrameOp& op : box.ops) {
                // The rectangle of the first paragraph in that cell stands for the cell in all
                // that follows.
                if (op.kind == FrameOp::Block && op.table == table && op.row == cell.row() &&
                    op.column == cell.column()) {
                    area = op.rect;
                    found = true;
                    break;
                }
            }
        }
        if (!found) {
            // The frame or cell nearest the point.
            qreal best = 1e18;
            // Used for a frame that is not a table, and for a cell that has no paragraph step
            // directly in it: the area with the least distance to the point is taken.
            for (const FrameOp& op : box.ops) {
                if (op.kind != FrameOp::Block)
                    continue;
                if (const qreal distance = squaredDistance(op.rect, inFrame); distance < best) {
                    best = distance;
                    area = op.rect;
                    found = true;
                }
            }
        }
        if (!found)
            return Before;
        // Inside a frame nested there: the cell of that frame nearest the point.
        for (bool deeper = true; deeper;) {
            deeper = false;
            for (const auto& [nested, rect] : box.frames) {
                // A nested frame counts when it holds the point and lies within the area chosen so
                // far. The search then moves to the area inside it nearest the point, and looks
                // again from there.
                if (!rect.contains(inFrame) || !area.contains(rect) || rect == area)
                    continue;
                qreal best = 1e18;
                for (const FrameOp& op : box.ops) {
                    if (op.kind != FrameOp::Block || !rect.contains(op.rect) || op.rect == area)
                        continue;
                    if (const qreal distance = squaredDistance(op.rect, inFrame); distance < best) {
                        best = distance;
                        area = op.rect;
                        deeper = true;
                    }
                }
                if (deeper)
                    break;
            }
        }
        // The items of that cell or frame in order, as Qt's layout walks them.
        const FrameOp* owner = nullptr;
        Hit result = Before;
        for (const FrameOp& op : box.ops) {
            // The exact comparison picks out the items of the chosen cell or frame; layoutTable()
            // and layoutFlow() give them the same rectangle for this.
            if (op.kind == FrameOp::Fill || op.rect != area)
                continue;
            int at = -1;
            Hit hit;
            if (op.kind == FrameOp::Mark) {
                const QPointF inNested = point - origin - op.origin;
                // A nested frame seen from outside: above it or to its left the position just
                // before it is offered, otherwise the one just behind it.
                if (inNested.x() < 0 || inNested.y() < 0) {
                    hit = Before;
                    at = op.frame->firstPosition() - 1;
                } else {
                    hit = After;
                    at = op.frame->lastPosition() + 1;
                }
            } else {
                hit = hitBlock(op.block, origin + op.origin, point, &at, accuracy);
            }
            // The first item supplies the answer for the case that no item claims the point.
            if (!owner) {
                owner = &op;
                *position = op.kind == FrameOp::Mark ? op.frame->firstPosition() - 1 : op.block.position();
                result = op.table ? Inside : Before;
            }
            // The order of the Hit values matters: Inside and Exact end the search, Before and
            // After just compete for the nearest position.
            if (hit >= Inside) {
                // A paragraph hidden before a table overlaps the table's top, so a hit on it does
                // not count and the search goes on.
                if (op.kind == FrameOp::Block &&
                    isEmptyBlockBeforeTable(op.block, topFrameAfter(op.block.position() + 1)))
                    continue;
                *position = at;
                return hit;
            }
            if (hit == Before && at < *position) {
                *position = at;
                result = hit;
            } else if (hit == After && at > *position) {
                *position = at;
                result = hit;
            }
        }
        // A point in a cell below its last line goes to the end of that cell, not to the position
        // behind it, which would be in the next cell.
        if (owner && owner->table) {
            if (result == After)
                *position = owner->table->cellAt(owner->row, owner->column).lastPosition();
            return Inside;
        }
        return result;
    }

    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy)
    {
        if (!ready())
            return -1;
        // Laying out may move what follows: the item under the point is looked
        // up again once it is laid out.
        // The first item whose bottom reaches the point, as Qt's layout picks.
        const Fixed y = std::max(Fixed(0), toFixed(point.y()) - rootTop - 1);
        // The first lookup works with heights that may be estimates. Once that item is laid out a
        // different one may lie under the point, so the lookup is repeated.
        ensureItem(itemAt(index.at(y)).first);
        const int number = itemAt(index.at(y)).first;
        ensureItem(number);
        auto [first, frame] = itemAt(number);
        int position = 0;
        Hit hit = Before;
        if (frame) {
            FrameBox& box = ensureFrame(frame);
            const QPointF origin(toReal(rootLeft) + box.x, toReal(itemTop(first)));
            const QPointF inFrame = point - origin;
            // A point beside, above or below the frame but on its entry goes to the position just
            // outside the frame.
            if (inFrame.x() < 0 || inFrame.y() < 0)
                position = frame->firstPosition() - 1;
            else if (inFrame.x() > box.width || inFrame.y() > toReal(box.height))
                position = frame->lastPosition() + 1;
            else
                hit = hitFrame(frame, box, origin, point, &position, accuracy);
        } else {
            const QTextBlock block = doc->findBlockByNumber(first);
            const QPointF origin = blockOrigin(block);
            const HeightIndex::Entry entry = index.get(first);
            if (entry.extra >= 0)
                hit = hitPieced(block, first, origin, point, &position, accuracy);
            else
                hit = hitBlock(block, origin, point, &position, accuracy);
            // Keeps a point below the last line in this paragraph, in front of its separator,
            // instead of at the start of the next.
            if (hit == After)
                position = block.position() + block.length() - 1;
        }
        // An exact test accepts just a point on the text; -1 tells the caller that nothing is
        // there.
        if (accuracy == Qt::ExactHit && hit < Exact)
            return -1;
        return std::clamp(position, 0, doc->characterCount() - 1);
    }

    Hit hitPieced(const QTextBlock& block, int number, const QPointF& origin, const QPointF& point, int* position,
                  Qt::HitTestAccuracy accuracy)
    {
        HeightIndex::Entry entry = index.get(number);
        PiecedBlock& blockPieces = *pieced[size_t(entry.extra)];
        Fixed y = toFixed(origin.y());
        *position = block.position();
        if (toFixed(point.y()) < y)
            return Before;
        for (size_t i = 0; i < blockPieces.pieces.size(); ++i) {
            Piece& piece = blockPieces.pieces[i];
            const bool last = i + 1 == blockPieces.pieces.size();
            // The last piece also takes points below it, so a paragraph with pieces gives an
            // answer for each point under its top.
            if (toFixed(point.y()) < y + piece.height || last) {
                ensurePiece(block, number, piece);
                *position = block.position() + piece.start;
                return hitLines(piece.layout.get(), point - QPointF(origin.x(), toReal(y)), position, accuracy);
            }
            y += piece.height;
        }
        return After;
    }

    void ensurePiece(const QTextBlock& block, int number, Piece& piece)
    {
        // Pieces measured in the background have no lines left and are laid out again here, with
        // the height they already had. For an estimate the entry and the line count are corrected,
        // which moves what follows.
        if (piece.layout)
            return;
        layoutPiece(block, block.blockFormat(), piece);
        HeightIndex::Entry entry = index.get(number);
        PiecedBlock& blockPieces = *pieced[size_t(entry.extra)];
        entry.height = entry.lead + blockPieces.height();
        setEntry(number, entry);
        setLines(block, blockPieces.lines());
    }

    // The pieces of a pieced paragraph, laid out as far as known; null for
    // any other.
    PiecedBlock* piecesOf(const QTextBlock& block)
    {
        // The length is tested first, as it is cheap and rules out ordinary paragraphs before
        // ready() can start building the index.
        if (!block.isValid() || block.length() <= DocumentLayout::PiecedBlockLength || !ready() ||
            topFrameAt(block.position()))
            return nullptr;
        const int number = block.blockNumber();
        // Cuts the pieces if they are missing or out of date, so the pointer handed out matches
        // the present text. It is good until the next edit or rebuild.
        ensureItem(number);
        const HeightIndex::Entry entry = index.get(number);
        return entry.extra >= 0 ? pieced[size_t(entry.extra)].get() : nullptr;
    }

    // The piece of a pieced paragraph that holds an offset, laid out, with
    // its top within the paragraph.
    Piece* pieceFor(const QTextBlock& block, int offset, Fixed* top = nullptr, int* linesBefore = nullptr)
    {
        PiecedBlock* blockPieces = piecesOf(block);
        if (!blockPieces || blockPieces->pieces.empty())
            return nullptr;
        const int k = blockPieces->pieceAt(offset);
        // Just the wanted piece is laid out. The top and the lines before it add up what the
        // earlier pieces hold, and are exact when those have been measured.
        ensurePiece(block, block.blockNumber(), blockPieces->pieces[size_t(k)]);
        Fixed y = 0;
        int lines = 0;
        for (int i = 0; i < k; ++i) {
            y += blockPieces->pieces[size_t(i)].height;
            lines += blockPieces->pieces[size_t(i)].lines;
        }
        if (top)
            *top = y;
        if (linesBefore)
            *linesBefore = lines;
        return &blockPieces->pieces[size_t(k)];
    }

    // Lays out pieces of a pieced paragraph, from piece `from` on in steps of
    // `step`, until they cover `height`; returns the height they cover.
    Fixed layOutPieces(const QTextBlock& block, int number, PiecedBlock& blockPieces, int from, int step, Fixed height)
    {
        Fixed covered = 0;
        // The height is counted after each piece is laid out, so an estimate that was too large
        // leads to one more piece instead of a gap.
        for (int i = from; i >= 0 && i < int(blockPieces.pieces.size()) && covered < height; i += step) {
            ensurePiece(block, number, blockPieces.pieces[size_t(i)]);
            covered += blockPieces.pieces[size_t(i)].height;
        }
        return covered;
    }

    // Lays out the item starting at paragraph `number` as far as a view
    // `height` high shows of it from its top (downward) or from its bottom;
    // returns the item's height.
    Fixed layOutItemFor(int number, bool downward, Fixed height)
    {
        ensureItem(number);
        const QTextBlock block = doc->findBlockByNumber(number);
        if (PiecedBlock* blockPieces = piecesOf(block)) {
            const int count = int(blockPieces->pieces.size());
            // Seen from below, the last pieces are the ones in view, so the walk begins at the end
            // and goes up.
            layOutPieces(block, number, *blockPieces, downward ? 0 : count - 1, downward ? 1 : -1, height);
        }
        return index.get(number).height;
    }

    // Lays out what a view `height` high shows around a position, wherever
    // the position stands in it: a view that jumps there then shows what it
    // was placed for, instead of finding the caret pushed away by paragraphs
    // whose estimates the drawing corrects. True when a height changed.
    bool layOutAround(int position, Fixed height)
    {
        if (!ready())
            return false;
        const Fixed total = index.total();
        const QTextBlock block = doc->findBlock(position);
        const auto [first, frame] = itemAt(block.blockNumber());
        ensureItem(first);
        // For an ordinary paragraph or a frame its full height counts on both sides of the
        // position, as it is laid out whole. For one in pieces just the pieces from the position
        // up and down count.
        Fixed above = index.get(first).height;
        Fixed below = above;
        if (PiecedBlock* blockPieces = frame ? nullptr : piecesOf(block)) {
            const int k = blockPieces->pieceAt(position - block.position());
            above = layOutPieces(block, first, *blockPieces, k, -1, height);
            below = layOutPieces(block, first, *blockPieces, k, 1, height);
        }
        // One item more above the view: drawing starts there.
        for (int n = first, extra = 1; n > 0 && (above < height || extra-- > 0);) {
            n = itemAt(n - 1).first;
            // The item before the view still gets a height of at least one unit, so that a
            // paragraph in pieces lays out its last piece there.
            above += layOutItemFor(n, false, std::max(Fixed(1), height - above));
        }
        const int count = index.size();
        for (int n = itemAfter(first, frame); n < count && below < height;) {
            const auto [itemFirst, itemFrame] = itemAt(n);
            below += layOutItemFor(itemFirst, true, height - below);
            n = itemAfter(itemFirst, itemFrame);
        }
        // Compares the total height, which also takes in corrections made to the item that holds
        // the position.
        return index.total() != total;
    }

    // --- edits -------------------------------------------------------------------

    void changed(int from, int removed, int added)
    {
        const int last = doc->characterCount() - 1;
        const QTextBlock first = doc->findBlock(std::clamp(from, 0, last));
        const QTextBlock end = doc->findBlock(std::clamp(from + added, 0, last));
        for (QTextBlock block = first; block.isValid(); block = block.next()) {
            block.clearLayout();
            // After an edit Qt's cursor asks the paragraph's own text layout
            // for the caret's line. With its text dropped by the edit, the
            // layout would first split the whole paragraph into script
            // items, in time that grows with its length, only to find no
            // lines; a paragraph laid out in pieces keeps its text there, so
            // that the question costs a copy of it.
            if (block.length() > DocumentLayout::PiecedBlockLength)
                block.layout()->engine()->validate();
            if (block == end)
                break;
        }
        topFrames = doc->rootFrame()->childFrames();
        // The pointers of frames that the edit removed are compared but not followed. They have to
        // go before anything looks a frame up in the map.
        for (auto it = boxes.begin(); it != boxes.end();) {
            if (!topFrames.contains(const_cast<QTextFrame*>(it->first)))
                it = boxes.erase(it);
            else
                ++it;
        }
        // The change can reach as far as the longer of the old and the new text, so frames in
        // either extent are treated as touched. One position more at each end takes in frames that
        // the text adjoins.
        const int changeEnd = from + std::max(removed, added);
        for (QTextFrame* frame : topFrames) {
            if (frame->firstPosition() - 1 <= changeEnd && frame->lastPosition() + 1 >= from)
                boxes[frame].laidOut = false;
        }
        // With no page size the index is left out of date on purpose; the next query after a size
        // is set builds it.
        if (!hasPage()) {
            valid = false;
            return;
        }
        refreshMetrics();
        const Fixed oldTotal = index.total();
        // Wrapping depends on the width, so neither measures nor estimates survive a change of it.
        // The whole view is repainted.
        if (!valid || contentWidth != builtWidth) {
            rebuild();
            emit q->update(QRectF(0, 0, qreal(INT_MAX), qreal(INT_MAX)));
            reportSize();
            return;
        }
        const int firstNumber = first.blockNumber();
        const int lastNumber = end.blockNumber();
        const int newCount = doc->blockCount();
        const int oldCount = index.size();
        const int newInRange = lastNumber - firstNumber + 1;
        // The paragraphs the edit replaced, worked out from the change in number: splitting one
        // into three takes 100 paragraphs to 102, and 3 + 100 - 102 = 1.
        const int oldInRange = newInRange + oldCount - newCount;
        // The numbers do not fit the index, so it cannot be patched entry by entry and is built
        // anew.
        if (oldInRange < 1 || firstNumber + oldInRange > oldCount) {
            rebuild();
            emit q->update(QRectF(0, 0, qreal(INT_MAX), qreal(INT_MAX)));
            reportSize();
            return;
        }
        if (aheadFrom < aheadTo) {
            // The background work's range follows the paragraphs it holds.
            const int shift = newCount - oldCount;
            // Numbers before the edit stay, those behind it move by the change in number, and
            // those inside fall back to its first paragraph. With entry 10 split into three, 8
            // stays 8 and 50 becomes 52.
            auto follow = [&](int n) {
                if (n <= firstNumber)
                    return n;
                return n >= firstNumber + oldInRange ? n + shift : firstNumber;
            };
            aheadFrom = follow(aheadFrom);
            aheadTo = follow(aheadTo);
        }
        // Taken before heights change, and one item above the edit, since that one may be laid out
        // again as well.
        const Fixed updateTop = itemTop(itemAt(std::max(0, firstNumber - 1)).first);
        const bool small = newInRange <= 64 && added <= 4 * DocumentLayout::PieceLength;
        bool wasShown = false;
        if (oldInRange == newInRange && newInRange <= 64) {
            // The same paragraphs, changed: their measures stay as estimates,
            // and a pieced one follows the edit piece by piece.
            for (int n = firstNumber; n <= lastNumber; ++n) {
                HeightIndex::Entry entry = index.get(n);
                wasShown = wasShown || entry.measured;
                // The old height stays in the entry as the estimate, so the view does not jump
                // between the edit and the new measure.
                entry.measured = false;
                if (entry.extra >= 0) {
                    const QTextBlock block = doc->findBlockByNumber(n);
                    PiecedBlock& blockPieces = *pieced[size_t(entry.extra)];
                    // The lengths agree when the edit lies wholly inside this paragraph. Otherwise
                    // the pieces are left as they are, and their stored length makes
                    // measureRootBlock() cut them again.
                    if (newInRange == 1 && block.length() > DocumentLayout::PiecedBlockLength &&
                        blockPieces.length - removed + added == block.length() - 1)
                        editPieces(blockPieces, from - block.position(), removed, added);
                }
                index.set(n, entry);
            }
        } else {
            // Before the entries go, it is noted whether one was measured; looking at the first 64
            // keeps this cheap for a large removal.
            for (int n = firstNumber; n < firstNumber + oldInRange && !wasShown && n - firstNumber < 64; ++n)
                wasShown = index.get(n).measured;
            index.erase(firstNumber, oldInRange, [this](int extra) { releasePieces(extra); });
            index.insert(firstNumber, estimates(first, end, metrics(), size_t(newInRange)));
        }
        // Frames the edit touched take their estimate until shown again.
        for (QTextFrame* frame : topFrames) {
            if (frame->firstPosition() - 1 > changeEnd || frame->lastPosition() + 1 < from)
                continue;
            const int n = doc->findBlock(frame->firstPosition()).blockNumber();
            HeightIndex::Entry entry = index.get(n);
            entry.height = frameEstimate(frame);
            entry.lead = 0;
            entry.measured = false;
            index.set(n, entry);
            // The frame may lie outside the range queued at the end, so it is queued by itself.
            pendAhead(n, n + 1);
        }
        // A small edit of what was shown is laid out at once, with the
        // paragraphs around it whose margins or place depend on it.
        if (small && wasShown) {
            for (int n = std::max(0, firstNumber - 1); n <= std::min(newCount - 1, lastNumber + 1);) {
                auto [itemFirst, frame] = itemAt(n);
                const bool neighbour = n < firstNumber || n > lastNumber;
                if (frame || !neighbour || index.get(n).measured) {
                    // A neighbour that is measured already is measured again directly, because
                    // ensureItem() would leave it alone although its margin may have changed.
                    if (!frame && index.get(n).measured)
                        measureRootBlock(doc->findBlockByNumber(n), n);
                    else
                        ensureItem(n);
                }
                // Goes on behind the frame if there is one, and by at least one paragraph, so that
                // the loop ends.
                n = std::max(n + 1, itemAfter(itemFirst, frame));
            }
        }
        // What the edit left as estimates, the background work measures.
        pendAhead(firstNumber, lastNumber + 1);
        const Fixed newTotal = index.total();
        const qreal y = toReal(updateTop);
        if (newTotal != oldTotal) {
            emit q->update(QRectF(0, y - 1, qreal(INT_MAX), qreal(INT_MAX)));
            reportSize();
        } else {
            auto [lastItem, lastFrame] = itemAt(lastNumber);
            // The total is the same, so nothing behind the edited items has moved and it is enough
            // to repaint the strip they cover.
            const int after = itemAfter(lastItem, lastFrame);
            const Fixed bottom = after < newCount ? itemTop(after) : rootTop + index.total();
            emit q->update(QRectF(0, y - 1, qreal(INT_MAX), toReal(bottom) - y + 2));
            if (linesChanged)
                sizeChanged();
        }
    }

    // --- the background work ----------------------------------------------------
    //
    // After an open, a resize or a large edit most paragraphs carry estimates:
    // the height of the document, the place of the scroll bar and the line
    // numbers shown are then only close. The background work lays out the
    // rest of the document in slices of a few milliseconds from a zero timer,
    // which runs only when no other event waits, so a key is never kept
    // waiting for more than one slice. Until it reaches a paragraph, a line
    // number that depends on it is an estimate.

    static constexpr qint64 kAheadSliceNs = 3'000'000;
    // The first slice after a change waits this long, so that what the
    // change brings goes first: its paint, and whatever the caller queued
    // after it; the slices that follow run from the zero timer.
    static constexpr int kAheadPauseMs = 20;

    void pendAhead(int from, int to)
    {
        if (from >= to)
            return;
        // There is one range, widened to hold both: 5 to 10 together with 50 to 51 becomes 5 to
        // 51. Paragraphs in between that are measured already are skipped when the work reaches
        // them.
        if (aheadFrom >= aheadTo) {
            aheadFrom = from;
            aheadTo = to;
        } else {
            aheadFrom = std::min(aheadFrom, from);
            aheadTo = std::max(aheadTo, to);
        }
        // A timer already running is left alone, so a steady run of edits does not push the work
        // back again and again.
        if (hasPage() && !aheadTimer.isActive())
            aheadTimer.start(kAheadPauseMs, q);
    }

    // A change of height found by the background work: above the view's top
    // it moves what is shown, which the view then follows; below it, what is
    // shown of it is drawn again.
    struct AheadChanges {
        Fixed below = -1;  // where the first change below the anchor starts
    };
    void account(AheadChanges& changes, Fixed top, Fixed before, Fixed after)
    {
        if (after == before)
            return;
        // The item ended at or above the top of the view: the anchor moves with the contents. With
        // the anchor at 500, an item at 100 that grows from 20 to 50 moves it to 530 and adds 30
        // to the shift.
        if (top + before <= anchor) {
            anchor += after - before;
            anchorShift += after - before;
        } else if (changes.below < 0 || top < changes.below) {
            changes.below = top;
        }
    }

    // Lays out the pieces of a pieced paragraph that still carry estimates,
    // dropping their lines again; false when the slice ended first.
    bool measurePiecesAhead(const QTextBlock& block, int number, const QElapsedTimer& clock, AheadChanges& changes)
    {
        HeightIndex::Entry entry = index.get(number);
        PiecedBlock& blockPieces = *pieced[size_t(entry.extra)];
        const QTextBlockFormat format = block.blockFormat();
        Fixed top = itemTop(number) + entry.lead;
        for (Piece& piece : blockPieces.pieces) {
            // Pieces measured by drawing or in an earlier slice are passed over, which is how the
            // work goes on where it stopped.
            if (!piece.exact) {
                // Tested before a piece is begun, so a slice can run over by the time of one
                // piece.
                if (clock.nsecsElapsed() >= kAheadSliceNs)
                    return false;
                const Fixed before = piece.height;
                layoutPiece(block, format, piece);
                // The lines are dropped to save memory; height and line count remain, and
                // ensurePiece() makes the lines again if they are wanted.
                piece.layout.reset();
                entry.height = entry.lead + blockPieces.height();
                setEntry(number, entry);
                setLines(block, blockPieces.lines());
                account(changes, top, before, piece.height);
            }
            top += piece.height;
        }
        return true;
    }

    void layOutAhead()
    {
        // The timer would go on firing by itself; it is stopped here and started anew at the end
        // if work is left.
        aheadTimer.stop();
        // During an unannounced edit nothing is done; the announcement queues the work again.
        if (!ready())
            return;
        QElapsedTimer clock;
        clock.start();
        AheadChanges changes;
        // The document may have become shorter since the range was set.
        aheadTo = std::min(aheadTo, index.size());
        while (aheadFrom < aheadTo && clock.nsecsElapsed() < kAheadSliceNs) {
            const auto [first, frame] = itemAt(aheadFrom);
            const HeightIndex::Entry before = index.get(first);
            const Fixed top = itemTop(first);
            if (frame) {
                if (!before.measured) {
                    ensureFrame(frame);
                    account(changes, top, before.height, index.get(first).height);
                }
                aheadFrom = std::max(aheadFrom + 1, itemAfter(first, frame));
                continue;
            }
            const QTextBlock block = doc->findBlockByNumber(first);
            if (!before.measured) {
                // Lines are not kept where the paragraph can be measured apart, so working through
                // a large document does not fill memory with layouts.
                measureRootBlock(block, first, false);
                account(changes, top, before.height, index.get(first).height);
            }
            // The slice ended inside this paragraph: the range still begins at it, so the next
            // slice takes up its remaining pieces.
            if (index.get(first).extra >= 0 && !measurePiecesAhead(block, first, clock, changes))
                break;
            aheadFrom = first + 1;
        }
        // The movement of a whole slice goes out as one signal. The sum is cleared first, so that
        // whatever a slot sets off starts from zero.
        if (anchorShift != 0) {
            const qreal dy = toReal(anchorShift);
            anchorShift = 0;
            emit q->anchorMoved(dy);
        }
        if (changes.below >= 0)
            emit q->update(QRectF(0, toReal(changes.below) - 1, qreal(INT_MAX), qreal(INT_MAX)));
        reportSize();
        // A zero timer lets waiting events go first. When the range is done it is reset to empty,
        // which isComplete() reads as finished.
        if (aheadFrom < aheadTo)
            aheadTimer.start(0, q);
        else
            aheadFrom = aheadTo = 0;
    }

    QSizeF size()
    {
        if (!ready())
            return QSizeF();
        // A line that does not wrap can make the document wider than the page; `widest` grows as
        // such lines are laid out.
        const Fixed width = std::max(contentWidth, widest);
        return QSizeF(toReal(rootLeft + width + rootRight), toReal(rootTop + index.total() + rootBottom));
    }

    void reportSize()
    {
        // This report covers what the timer was waiting to report.
        sizeTimer.stop();
        const QSizeF now = size();
        // A changed line count is sent as a size change even when the size is the same, because
        // those who show line numbers listen to this signal.
        if (now != reportedSize || linesChanged) {
            reportedSize = now;
            linesChanged = false;
            emit q->documentSizeChanged(now);
        }
    }
};

// ---------------------------------------------------------------------------

DocumentLayout::DocumentLayout(QTextDocument* document)
    : QAbstractTextDocumentLayout(document), d(std::make_unique<Private>(this, document))
{
    // The handler gives the text layout the size of inline pictures and draws them; as a child
    // object it is deleted together with this layout.
    registerHandler(QTextFormat::ImageObject, new ImageHandler(this));
}

DocumentLayout::~DocumentLayout() = default;

void DocumentLayout::draw(QPainter* painter, const PaintContext& context)
{
    d->draw(painter, context);
}

int DocumentLayout::hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const
{
    // The const methods can lay out and correct heights, because the const stops at the pointer to
    // Private.
    return d->hitTest(point, accuracy);
}

int DocumentLayout::pageCount() const
{
    // The document is one continuous page, however long.
    return 1;
}

QSizeF DocumentLayout::documentSize() const
{
    return d->size();
}

QRectF DocumentLayout::frameBoundingRect(QTextFrame* frame) const
{
    if (!d->ready())
        return QRectF();
    if (frame == document()->rootFrame())
        return QRectF(QPointF(0, 0), d->size());
    // Climbs to the ancestor that lies directly in the root frame, as just those have a layout of
    // their own. Frames further in are looked up in that layout and moved to its place in the
    // document.
    for (QTextFrame* top = frame; top; top = top->parentFrame()) {
        if (top->parentFrame() != document()->rootFrame())
            continue;
        FrameBox& box = d->ensureFrame(top);
        const int first = document()->findBlock(top->firstPosition()).blockNumber();
        const QPointF origin(toReal(d->rootLeft) + box.x, toReal(d->itemTop(first)));
        if (top == frame)
            return QRectF(origin, QSizeF(box.width, toReal(box.height)));
        auto it = box.frames.find(frame);
        return it == box.frames.end() ? QRectF() : it->second.translated(origin);
    }
    return QRectF();
}

QRectF DocumentLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (!block.isValid() || !block.isVisible())
        return QRectF();
    if (!d->ready())
        return d->layoutInEdit(block);
    // Fetched first, because it lays the paragraph out and so decides the size read below.
    const QPointF origin = d->blockOrigin(block);
    // The paragraph's own text layout has no lines here; the height is the sum of its pieces and
    // may still contain estimates.
    if (PiecedBlock* blockPieces = d->piecesOf(block))
        return QRectF(origin, QSizeF(toReal(d->contentWidth), toReal(blockPieces->height())));
    return QRectF(origin, block.layout()->boundingRect().size());
}

int DocumentLayout::cursorWidth() const
{
    return d->cursorWidth;
}

void DocumentLayout::setCursorWidth(int width)
{
    // Used the next time the caret is drawn or its rectangle asked for; no repaint is requested
    // here.
    d->cursorWidth = width;
}

bool DocumentLayout::isPieced(const QTextBlock& block) const
{
    // Not a mere test: for a long paragraph it builds the index and the pieces if they are
    // missing.
    return d->piecesOf(block) != nullptr;
}

void DocumentLayout::ensureBlockLayout(const QTextBlock& block) const
{
    if (!block.isValid() || !d->ready() || block.layout()->lineCount() > 0 || d->piecesOf(block))
        return;
    (void)d->blockOrigin(block);
}

DocumentLayout::LineInBlock DocumentLayout::piecedLineAt(const QTextBlock& block, int offset) const
{
    int before = 0;
    Piece* piece = d->pieceFor(block, offset, nullptr, &before);
    if (!piece)
        return {0, 0};
    const QTextLine line = piece->layout->lineForTextPosition(offset - piece->start);
    if (!line.isValid())
        return {before, piece->start};
    return {before + line.lineNumber(), piece->start + line.textStart()};
}

int DocumentLayout::piecedLineStart(const QTextBlock& block, int line) const
{
    PiecedBlock* blockPieces = d->piecesOf(block);
    if (!blockPieces)
        return line == 0 ? 0 : -1;
    const int number = block.blockNumber();
    int before = 0;
    for (Piece& piece : blockPieces->pieces) {
        // Only the piece the line falls in by its estimate is laid out.
        if (line < before + piece.lines) {
            d->ensurePiece(block, number, piece);
            // Laying the piece out may have shown fewer lines than estimated. The line then lies
            // in a later piece, and the search goes on with the corrected count.
            if (line < before + piece.lines)
                return piece.start + piece.layout->lineAt(line - before).textStart();
        }
        before += piece.lines;
    }
    return -1;
}

QRectF DocumentLayout::caretRect(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid() || !d->ready())
        return QRectF();
    const QPointF origin = d->blockOrigin(block);
    const int offset = position - block.position();
    const QTextLayout* layout = block.layout();
    QPointF at = origin;
    // In a paragraph with pieces the line comes from the piece, and its y is counted from the top
    // of that piece within the paragraph.
    if (Fixed top = 0; Piece* piece = d->pieceFor(block, offset, &top)) {
        layout = piece->layout.get();
        at += QPointF(0, toReal(top));
        const QTextLine line = layout->lineForTextPosition(offset - piece->start);
        if (line.isValid())
            return QRectF(at.x() + line.cursorToX(offset - piece->start), at.y() + line.y(), d->cursorWidth,
                          line.height());
        return QRectF(at, QSizeF(d->cursorWidth, 10));
    }
    const QTextLine line = layout->lineForTextPosition(offset);
    if (line.isValid())
        return QRectF(at.x() + line.cursorToX(offset), at.y() + line.y(), d->cursorWidth, line.height());
    // Without a line at the offset a caret of a nominal height of 10 px is returned at the
    // paragraph's origin, so that the caller still gets a visible place.
    return QRectF(at, QSizeF(d->cursorWidth, 10));
}

int DocumentLayout::piecedLineMove(int position, QTextCursor::MoveOperation operation) const
{
    const QTextBlock block = document()->findBlock(position);
    PiecedBlock* blockPieces = d->piecesOf(block);
    // In this method -1 tells the caller that the move cannot be made within the pieces, either
    // because there are none or because it leaves the paragraph.
    if (!blockPieces || blockPieces->pieces.empty())
        return -1;
    const int offset = position - block.position();
    const int k = blockPieces->pieceAt(offset);
    const int number = block.blockNumber();
    Piece* piece = &blockPieces->pieces[size_t(k)];
    d->ensurePiece(block, number, *piece);
    const QTextLine line = piece->layout->lineForTextPosition(offset - piece->start);
    if (!line.isValid())
        return -1;
    const int base = block.position() + piece->start;
    switch (operation) {
    case QTextCursor::StartOfLine: return base + line.textStart();
    case QTextCursor::EndOfLine: {
        int end = line.textStart() + line.textLength();
        // The position behind the last character of a wrapped line is already the start of the
        // next one, so the end lies one before it. The last line of the paragraph has no next line
        // and keeps its true end.
        const bool lastLine = line.lineNumber() + 1 == piece->layout->lineCount();
        if (!(lastLine && k + 1 == int(blockPieces->pieces.size())) && end > line.textStart())
            --end;  // before the space or character that wraps
        return base + end;
    }
    case QTextCursor::Up:
    case QTextCursor::Down: {
        // The x position is taken from the place left, so the move keeps the column as nearly as
        // the next line allows.
        const qreal x = line.cursorToX(offset - piece->start);
        const int step = operation == QTextCursor::Up ? -1 : 1;
        int target = line.lineNumber() + step;
        int pieceIndex = k;
        // The move crosses into the neighbouring piece, which is laid out first: going up enters
        // at its last line, going down at its first.
        if (target < 0 || target >= piece->layout->lineCount()) {
            pieceIndex += step;
            if (pieceIndex < 0 || pieceIndex >= int(blockPieces->pieces.size()))
                return -1;
            piece = &blockPieces->pieces[size_t(pieceIndex)];
            d->ensurePiece(block, number, *piece);
            target = step < 0 ? piece->layout->lineCount() - 1 : 0;
        }
        const QTextLine next = piece->layout->lineAt(target);
        return block.position() + piece->start + next.xToCursor(x);
    }
    default: return -1;
    }
}

bool DocumentLayout::layOutAround(int position, qreal viewHeight)
{
    return d->layOutAround(position, toFixed(viewHeight));
}

bool DocumentLayout::isComplete() const
{
    // False before the index is built and while a range waits for the background work, which means
    // that sizes and line numbers may still be estimates.
    return d->valid && d->aheadFrom >= d->aheadTo;
}

void DocumentLayout::setAnchor(qreal y)
{
    // Heights corrected above this point move it along and are announced by anchorMoved(); the
    // view sets it again when it scrolls.
    d->anchor = toFixed(y);
}

void DocumentLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    d->changed(from, charsRemoved, charsAdded);
}

void DocumentLayout::timerEvent(QTimerEvent* event)
{
    // Both timers belong to this object and are told apart by their numbers; others go to the base
    // class.
    if (event->timerId() == d->sizeTimer.timerId()) {
        d->reportSize();
        return;
    }
    if (event->timerId() == d->aheadTimer.timerId()) {
        d->layOutAhead();
        return;
    }
    QAbstractTextDocumentLayout::timerEvent(event);
}

#include "DocumentLayout.moc"
