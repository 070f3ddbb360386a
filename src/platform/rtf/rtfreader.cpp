/*
 * Reads stored rich text into a QTextDocument or into plain text. Both paths check isRtf first and
 * treat other values as plain text. RTF goes through Parser, whose sink events DocumentBuilder
 * turns into blocks, character formats and lists, while TextCollector keeps only the text with a
 * newline between paragraphs. DocumentBuilder asks the parser for font and colour entries as it
 * goes, which is why read() connects the two through a forwarding sink.
 */
#include "platform/codec/cp1252.h"
#include "platform/rtf/rtf.h"
#include "platform/rtf/rtfparser.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

namespace pv::rtf {

namespace {

// RTF indents and spacing are in twips, and block margins here are pixels at 96 per inch, e.g.
// \li720 becomes a 48-pixel left margin.
constexpr double kTwipsPerPixel = 15.0; // 1440 twips an inch, 96 pixels an inch

// Builds a QTextDocument from the parser's events.
class DocumentBuilder : public Sink {
public:
    DocumentBuilder(QTextDocument& document, const Parser& parser) : cursor_(&document), parser_(parser) {}

    void text(const QString& text, const CharState& format) override {
        // Text opens the block that a previous paragraph end deferred; the first paragraph fills
        // the block that a cleared document already has.
        startBlockIfNeeded();
        cursor_.insertText(text, charFormat(format));
    }
    void paragraphEnd(const ParaState& format) override {
        startBlockIfNeeded();
        finishBlock(format);
        // The next block is opened only when more text or another paragraph end arrives, so a
        // final \par leaves no empty block.
        needBlock_ = true;
    }
    // E.g. "a\par" gives one block and "a\par\par" two, while "a" alone is formatted here.
    void documentEnd(const ParaState& format) override {
        // A paragraph that was never closed with \par is still a paragraph; a closing \par at the
        // end adds no empty one.
        if (!needBlock_)
            finishBlock(format);
    }

private:
    void startBlockIfNeeded() {
        if (needBlock_) {
            // The new block starts with empty formats; finishBlock sets its block format when it
            // ends.
            cursor_.insertBlock(QTextBlockFormat(), QTextCharFormat());
            needBlock_ = false;
        }
    }

    QTextCharFormat charFormat(const CharState& s) const {
        QTextCharFormat f;
        // Only fonts found in the parser's table set a family; otherwise no family is set.
        if (const FontEntry* font = parser_.font(s.font))
            f.setFontFamilies({font->name});
        // Half-points to points, e.g. \fs21 is 10.5 pt.
        f.setFontPointSize(s.halfPoints / 2.0);
        f.setFontWeight(s.bold ? QFont::Bold : QFont::Normal);
        f.setFontItalic(s.italic);
        f.setFontUnderline(s.underline);
        f.setFontStrikeOut(s.strike);
        const auto& colors = parser_.colors();
        // Index 0 is automatic, and indices that are out of range or name an empty entry are
        // ignored, leaving the colour unset.
        if (s.color > 0 && s.color < static_cast<int>(colors.size()) &&
            colors[static_cast<std::size_t>(s.color)].isValid())
            f.setForeground(colors[static_cast<std::size_t>(s.color)]);
        if (s.highlight > 0 && s.highlight < static_cast<int>(colors.size()) &&
            colors[static_cast<std::size_t>(s.highlight)].isValid())
            f.setBackground(colors[static_cast<std::size_t>(s.highlight)]);
        return f;
    }

    void finishBlock(const ParaState& p) {
        QTextBlockFormat f;
        switch (p.align) {
        case ParaState::Left:
            f.setAlignment(Qt::AlignLeft);
            break;
        case ParaState::Center:
            f.setAlignment(Qt::AlignHCenter);
            break;
        case ParaState::Right:
            f.setAlignment(Qt::AlignRight);
            break;
        case ParaState::Justify:
            f.setAlignment(Qt::AlignJustify);
            break;
        }
        // List blocks take their indent from the QTextList, so the RTF indents that drew the
        // hanging marker are not applied.
        if (p.list == ListKind::None) {
            f.setLeftMargin(p.leftIndent / kTwipsPerPixel);
            f.setTextIndent(p.firstIndent / kTwipsPerPixel);
        }
        f.setRightMargin(p.rightIndent / kTwipsPerPixel);
        f.setTopMargin(p.spaceBefore / kTwipsPerPixel);
        f.setBottomMargin(p.spaceAfter / kTwipsPerPixel);
        cursor_.setBlockFormat(f); // also takes the block out of any list it inherited
        if (p.list == ListKind::None)
            return;
        const QTextListFormat::Style style =
            p.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal;
        const QTextBlock previous = cursor_.block().previous();
        QTextList* list = previous.isValid() ? previous.textList() : nullptr;
        // Consecutive paragraphs of the same kind join one list so that numbering continues; a
        // different kind, or a non-list block before, starts a new list.
        if (list && list->format().style() == style) {
            list->add(cursor_.block());
        } else {
            QTextListFormat format;
            format.setStyle(style);
            cursor_.createList(format);
        }
    }

    QTextCursor cursor_;
    const Parser& parser_;
    bool needBlock_ = false;
};

class TextCollector : public Sink {
public:
    void text(const QString& text, const CharState&) override {
        // A paragraph break is written only when more text follows, so a trailing \par adds no
        // final newline.
        if (needBreak_) {
            out_ += u'\n';
            needBreak_ = false;
        }
        out_ += text;
    }
    void paragraphEnd(const ParaState&) override {
        // An empty paragraph, with a break still pending, writes its newline now: "a\par\par b"
        // gives "a\n\nb".
        if (needBreak_)
            out_ += u'\n';
        needBreak_ = true;
    }
    void documentEnd(const ParaState&) override {}
    QString result() {
        // \line characters become ordinary newlines too.
        out_.replace(QChar(0x2028), u'\n');
        return out_;
    }

private:
    QString out_;
    bool needBreak_ = false;
};

} // namespace

bool isRtf(const QByteArray& data) {
    // A UTF-8 byte-order mark and leading blanks before "{\rtf" are allowed.
    qsizetype i = 0;
    if (data.startsWith("\xEF\xBB\xBF"))
        i = 3;
    while (i < data.size() && (data[i] == ' ' || data[i] == '\r' || data[i] == '\n' || data[i] == '\t'))
        ++i;
    return data.mid(i, 5) == "{\\rtf";
}

QString plainTextValue(const QByteArray& data) {
    return cp1252::decodeUtf8OrCp1252(data);
}

void read(const QByteArray& data, QTextDocument& document) {
    document.clear();
    // Values that are not RTF are shown as plain text.
    if (!isRtf(data)) {
        document.setPlainText(plainTextValue(data));
        return;
    }
    // The builder reads the parser's font and colour tables as they fill; the forwarding sink
    // lets the two be made in that order.
    class Forward : public Sink {
    public:
        DocumentBuilder* target = nullptr;
        void text(const QString& t, const CharState& f) override { target->text(t, f); }
        void paragraphEnd(const ParaState& f) override { target->paragraphEnd(f); }
        void documentEnd(const ParaState& f) override { target->documentEnd(f); }
    } forward;
    // The parser is made with the forwarder and the builder with the parser, and the forwarder is
    // pointed at the builder before run(), the only place sink calls happen.
    Parser parser(data, forward);
    DocumentBuilder builder(document, parser);
    forward.target = &builder;
    parser.run();
}

QString toPlainText(const QByteArray& data) {
    if (!isRtf(data))
        return plainTextValue(data);
    TextCollector collector;
    Parser parser(data, collector);
    parser.run();
    return collector.result();
}

} // namespace pv::rtf
