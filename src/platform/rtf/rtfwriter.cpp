/*
 * Writes a QTextDocument as RTF in the manner of the rich-edit control, for the reader to load
 * again. Writer first gathers the fonts and colours of every fragment, resolved against the
 * document's default font. It then writes each block as a \pard paragraph with its alignment,
 * margins and list marker, and each fragment as the control words that differ from the previous
 * fragment's look, followed by its escaped text. The finished body is wrapped in the header
 * holding the font and colour tables.
 */
#include "platform/codec/cp1252.h"
#include "platform/rtf/rtf.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <cmath>

namespace pv::rtf {

namespace {

constexpr double kTwipsPerPixel = 15.0;

// Pixels to twips, rounded, e.g. 48 px is 720 twips; the inverse of the reader's conversion.
int twips(double pixels) {
    return static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

// What a fragment looks like, resolved against the document's default font.
struct Look {
    QString family;
    int halfPoints = 24;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    QColor color;
    QColor highlight;
};

// Each property the fragment does not set comes from the base font. A base sized in pixels reports
// no point size, so it falls back to 24 half-points; 10.5 pt gives 21.
Look lookOf(const QTextCharFormat& f, const QFont& base) {
    Look l;
    const QStringList families = f.fontFamilies().toStringList();
    l.family = !families.isEmpty() ? families.first() : base.family();
    const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : base.pointSizeF();
    l.halfPoints = points > 0 ? static_cast<int>(std::lround(points * 2)) : 24;
    // Weights from DemiBold up count as bold, since RTF has only \b.
    l.bold = f.hasProperty(QTextFormat::FontWeight) ? f.fontWeight() >= QFont::DemiBold : base.bold();
    l.italic = f.hasProperty(QTextFormat::FontItalic) ? f.fontItalic() : base.italic();
    l.underline = f.hasProperty(QTextFormat::TextUnderlineStyle) || f.hasProperty(QTextFormat::FontUnderline)
                      ? f.fontUnderline()
                      : base.underline();
    l.strike = f.hasProperty(QTextFormat::FontStrikeOut) ? f.fontStrikeOut() : base.strikeOut();
    // A brush with no style gives no colour, leaving the look's colour invalid, i.e. automatic.
    if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
        l.color = f.foreground().color();
    if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
        l.highlight = f.background().color();
    return l;
}

class Writer {
public:
    explicit Writer(const QTextDocument& doc) : doc_(doc), base_(doc.defaultFont()) {}

    QByteArray run() {
        // The tables are filled before any block is written, so the indices in the body match the
        // header.
        collectTables();
        QByteArray body;
        for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next())
            writeBlock(block, body);
        QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang3082{\\fonttbl";
        // Families are listed in order of first use, entry i written as \f followed by i; names go
        // through escapeText like text.
        for (int i = 0; i < fonts_.size(); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + escapeText(fonts_[i]) + ";}";
        out += "}\r\n";
        if (!colors_.isEmpty()) {
            // The leading ';' is the empty automatic entry, so colour i of colors_ is referenced
            // as i + 1; see colorIndex.
            out += "{\\colortbl ;";
            for (const QColor& c : colors_)
                out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) +
                       "\\blue" + QByteArray::number(c.blue()) + ";";
            out += "}\r\n";
        }
        out += "\\viewkind4\\uc1";
        out += body;
        out += "}\r\n";
        return out;
    }

private:
    // The fonts and colours the text uses, in order of first use.
    void collectTables() {
        for (QTextBlock block = doc_.begin(); block.isValid(); block = block.next()) {
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const Look l = lookOf(it.fragment().charFormat(), base_);
                if (!fonts_.contains(l.family))
                    fonts_ << l.family;
                // Colours are compared after toRgb, so one colour given in another spec is listed
                // once.
                for (const QColor& c : {l.color, l.highlight})
                    if (c.isValid() && !colors_.contains(c.toRgb()))
                        colors_ << c.toRgb();
            }
        }
        // An empty document still gets one font, so \deff0 refers to an entry.
        if (fonts_.isEmpty())
            fonts_ << base_.family();
    }

    int colorIndex(const QColor& c) const {
        // 0 for an invalid colour means automatic; otherwise it is the 1-based table position.
        return c.isValid() ? static_cast<int>(colors_.indexOf(c.toRgb())) + 1 : 0;
    }

    void writeBlock(const QTextBlock& block, QByteArray& out) {
        const QTextBlockFormat f = block.blockFormat();
        // \pard resets paragraph formats, so left alignment and zero margins need no words.
        out += "\\pard";
        const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
        // Centre is tested first, so a value with several bits set takes the first that matches.
        if (align & Qt::AlignHCenter)
            out += "\\qc";
        else if (align & Qt::AlignRight)
            out += "\\qr";
        else if (align & Qt::AlignJustify)
            out += "\\qj";
        const QTextList* list = block.textList();
        if (list) {
            const bool bullet = list->format().style() == QTextListFormat::ListDisc ||
                                list->format().style() == QTextListFormat::ListCircle ||
                                list->format().style() == QTextListFormat::ListSquare;
            // The marker is written both as rendered text in \pntext and as \*\pn properties; the
            // reader takes the list kind from \pnlvlblt or \pnlvlbody.
            if (bullet)
                out += "{\\pntext\\'95\\tab}{\\*\\pn\\pnlvlblt\\pnindent0{\\pntxtb\\'95}}";
            else
                out += "{\\pntext " + QByteArray::number(list->itemNumber(block) + 1) +
                       ".\\tab}{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1\\pndec{\\pntxta.}}";
            // A fixed hanging indent of 360 twips, a quarter inch; the reader applies no indents
            // to list paragraphs.
            out += "\\fi-360\\li360";
        } else {
            // Margins that round to 0 twips are left out.
            if (twips(f.leftMargin()) != 0)
                out += "\\li" + QByteArray::number(twips(f.leftMargin()));
            if (twips(f.textIndent()) != 0)
                out += "\\fi" + QByteArray::number(twips(f.textIndent()));
        }
        if (twips(f.rightMargin()) != 0)
            out += "\\ri" + QByteArray::number(twips(f.rightMargin()));
        if (twips(f.topMargin()) != 0)
            out += "\\sb" + QByteArray::number(twips(f.topMargin()));
        if (twips(f.bottomMargin()) != 0)
            out += "\\sa" + QByteArray::number(twips(f.bottomMargin()));
        // Control words before text need a blank after them; text that follows text does not.
        bool controls = true;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // writeChanges comes first in the expression so its words are always written; controls
            // starts true because paragraph words precede the first fragment.
            controls = writeChanges(lookOf(fragment.charFormat(), base_), out) || controls;
            if (controls)
                out += ' ';
            out += escapeText(fragment.text());
            controls = false;
        }
        // Every block, the last included, ends with \par; the reader's documentEnd then adds no
        // empty paragraph.
        out += "\\par\r\n";
    }

    // Only what differs from the running state is written, as the rich-edit control does.
    bool writeChanges(const Look& l, QByteArray& out) {
        // The running look carries over from block to block, since \pard does not reset character
        // formats, and the first call writes every word. Whether anything was written is found by
        // comparing sizes.
        const qsizetype before = out.size();
        const int font = static_cast<int>(fonts_.indexOf(l.family));
        if (!started_ || font != current_.fontIndex)
            out += "\\f" + QByteArray::number(font);
        if (!started_ || l.halfPoints != current_.look.halfPoints)
            out += "\\fs" + QByteArray::number(l.halfPoints);
        if (!started_ || l.bold != current_.look.bold)
            out += l.bold ? "\\b" : "\\b0";
        if (!started_ || l.italic != current_.look.italic)
            out += l.italic ? "\\i" : "\\i0";
        if (!started_ || l.underline != current_.look.underline)
            out += l.underline ? "\\ul" : "\\ulnone";
        if (!started_ || l.strike != current_.look.strike)
            out += l.strike ? "\\strike" : "\\strike0";
        // Colours are compared by table index, so two invalid colours are equal.
        if (!started_ || colorIndex(l.color) != colorIndex(current_.look.color))
            out += "\\cf" + QByteArray::number(colorIndex(l.color));
        if (!started_ || colorIndex(l.highlight) != colorIndex(current_.look.highlight))
            out += "\\highlight" + QByteArray::number(colorIndex(l.highlight));
        current_ = {l, font};
        started_ = true;
        return out.size() != before;
    }

    static QByteArray escapeText(const QString& text) {
        QByteArray out;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            const char16_t u = c.unicode();
            if (u == u'\\' || u == u'{' || u == u'}') {
                out += '\\';
                out += static_cast<char>(u);
            } else if (u == u'\t') {
                out += "\\tab ";
            } else if (u == 0x2028 || u == u'\n') {
                out += "\\line ";
            } else if (u == 0xFFFC) {
                continue; // an embedded object has no text
            } else if (u >= 0x20 && u < 0x80) {
                out += static_cast<char>(u);
            } else if (const int b = cp1252::byteOf(u); b >= 0x80) {
                out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
            } else if (u >= 0x20) {
                out += "\\u" + QByteArray::number(static_cast<qint16>(u)) + '?';
            }
        }
        return out;
    }

    // The look last written and its font index; -1 until the first fragment.
    struct Current {
        Look look;
        int fontIndex = -1;
    };

    const QTextDocument& doc_;
    QFont base_;
    QStringList fonts_;
    QList<QColor> colors_;
    Current current_;
    bool started_ = false;
};

} // namespace

QByteArray write(const QTextDocument& document) {
    // Each call uses a fresh Writer, so its tables and running look start empty.
    return Writer(document).run();
}

} // namespace pv::rtf
